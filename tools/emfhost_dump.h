/* SPDX-License-Identifier: MIT */
// emfhost_dump.h: the parts of emfhost dump that name records and hand
// them their calls, shared by its two outputs: the lines for people
// (emfhost_dump.cpp) and the JSON stream (emfhost_dump_json.cpp).
#ifndef ZORA_TOOLS_EMFHOST_DUMP_H
#define ZORA_TOOLS_EMFHOST_DUMP_H

#include <cstdint>
#include <string>
#include <vector>

#include "emfhost.h"

namespace emfhost {

struct DumpRecord {
    uint64_t number, offset;
    uint32_t type, size;
};

// The record headers of the input, read as they are needed.
struct DumpWalk {
    const Input* in = nullptr;
    uint64_t number = 1, offset = 0;  // of the next record to name

    bool Header(uint64_t at, uint32_t* type, uint32_t* size) const;
    // The next record of the stretch that ends at upTo (0: the header
    // record alone, which the stretch of the opening is; first: none taken
    // of it yet); false when there is none. After the last one, End(upTo)
    // puts the walk at the stretch's end, wherever the records stopped (a
    // resume elsewhere).
    bool Next(uint64_t upTo, bool first, DumpRecord* rec);
    void End(uint64_t upTo) {
        if (upTo != 0) offset = upTo;
    }
};

// "#N @OFFSET NAME (SIZE bytes)"
std::string RecordTitle(const DumpRecord& r);

// Records known to send nothing although they might: the module recomputes
// the mapping for EMR_SETVIEWPORTORGEX only when the origin moves, and
// EMR_RESTOREDC may bring back any origin. Asked once per record, in file
// order.
class QuietRecords {
public:
    bool Quiet(const Input& in, const DumpRecord& r);

private:
    bool viewportKnown_ = true;
    int32_t viewportOrg_[2] = {0, 0};
};

// For each call of a stretch, the index of the record (of `types`, the
// stretch's record types in file order) that sent it (emfhost_attribute.cpp).
// quiet[i]: the record is known to send nothing.
std::vector<size_t> AttributeCalls(const std::vector<uint32_t>& types, const std::vector<bool>& quiet,
                                   const std::vector<host::Call>& calls);
// Whether a record of `type` that offers no break, having sent `sentSoFar`
// calls, can send c: the one step of AttributeCalls, for a caller that
// hands out calls as they come.
bool CanSendCall(uint32_t type, uint32_t sentSoFar, const host::Call& c);

// Calls dump leaves out unless -v: break queries, the host's steps that
// succeeded.
bool HiddenCall(const host::Call& c, bool verbose);

// dump --json: one object per record, written as its calls come. A stretch
// whose end is known before it is read (Begin) has each call written as it
// arrives, handed out as AttributeCalls would hand it out; the calls of a
// stretch begun without it are held until its end. What is held is at most
// the calls of the stretch, never of the document.
class JsonDump {
public:
    JsonDump(DumpWalk* walk, QuietRecords* quiet, bool verbose) : walk_(walk), quiet_(quiet), verbose_(verbose) {}

    // The next stretch ends at upTo (0: the header record alone).
    void Begin(uint64_t upTo);
    void Call(host::Call c);
    // The stretch ended at upTo.
    void End(uint64_t upTo);
    bool Pending() const { return !held_.empty() || known_; }

private:
    struct Current {
        DumpRecord rec;
        bool quiet;
        uint32_t sent;
    };
    bool Take(Current* into);  // the next record of the stretch
    void Open(const Current& c);
    void Close();
    void MoveOn();  // the record after cur_ becomes the current one
    void Write(const host::Call& c);

    DumpWalk* walk_;
    QuietRecords* quiet_;
    bool verbose_;
    uint32_t charSet_ = 0;  // the last SoCharSet, for the characters
    bool known_ = false;    // a stretch begun, its end known
    uint64_t upTo_ = 0;
    bool any_ = false;      // the stretch has a record
    Current cur_{}, next_{};
    bool hasNext_ = false;
    bool taken_ = false;  // a record of the stretch
    bool open_ = false, first_ = true;  // an object written up to its calls; no call in it yet
    std::vector<host::Call> held_;
};

}  // namespace emfhost

#endif  // ZORA_TOOLS_EMFHOST_DUMP_H
