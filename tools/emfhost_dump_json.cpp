// SPDX-License-Identifier: MIT
// emfhost_dump_json.cpp: the record walk dump shares, and dump --json
// written as the calls come.
//
// Each record is one line, an object whose "calls" array holds what it
// sent. The calls are handed to the records of their stretch in order, and
// the record a call goes to is never before the one the call before went
// to; so once a call moves on to a later record, every record passed is
// complete and is written, and the current one is written up to its calls,
// which follow one by one. Nothing of a record is held but its header: an
// EMR_POLYPOLYGON16 of millions of points costs what one of its calls does.
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "emfhost_dump.h"
#include "emfhost_json.h"
#include "emfhost_wire.h"

namespace emfhost {
namespace {

// Compact, strings made valid UTF-8 (a face name in another encoding).
std::string Dumped(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

bool DumpWalk::Header(uint64_t at, uint32_t* type, uint32_t* size) const {
    uint8_t h[8];
    if (!in->ReadAt(at, h, 8)) return false;
    std::memcpy(type, h, 4);
    std::memcpy(size, h + 4, 4);
    return true;
}

bool DumpWalk::Next(uint64_t upTo, bool first, DumpRecord* r) {
    uint32_t type = 0, size = 0;
    if (upTo == 0) {
        if (!first || !Header(0, &type, &size) || size < 8) return false;
        *r = {1, 0, type, size};
        number = 2;
        offset = size;
        return true;
    }
    if (offset >= upTo || !Header(offset, &type, &size) || size < 8 || offset + size > upTo) return false;
    *r = {number++, offset, type, size};
    offset += size;
    return true;
}

std::string RecordTitle(const DumpRecord& r) {
    char b[96];
    const char* name = RecordName(r.type);
    std::snprintf(b, sizeof b, "#%llu @0x%llx %s (%u bytes)", static_cast<unsigned long long>(r.number),
                  static_cast<unsigned long long>(r.offset),
                  name ? name : ("type " + std::to_string(r.type)).c_str(), r.size);
    return b;
}

bool QuietRecords::Quiet(const Input& in, const DumpRecord& r) {
    if (r.type == wire::EMR_RESTOREDC) viewportKnown_ = false;
    if (r.type != wire::EMR_SETVIEWPORTORGEX) return false;
    uint8_t b[8];
    if (!in.ReadAt(r.offset + 8, b, 8)) return false;
    int32_t o[2];
    std::memcpy(o, b, 8);
    const bool same = viewportKnown_ && o[0] == viewportOrg_[0] && o[1] == viewportOrg_[1];
    viewportKnown_ = true;
    viewportOrg_[0] = o[0];
    viewportOrg_[1] = o[1];
    return same;
}

bool HiddenCall(const host::Call& c, bool verbose) {
    if (verbose) return false;
    if (c.routine == ZORA_ID_SoSignalBreak) return true;
    // The host's steps only when they did not succeed.
    return c.routine == 0 && (c.ints.empty() || c.ints[0] == 0);
}

void JsonDump::Begin(uint64_t upTo) {
    known_ = true;
    upTo_ = upTo;
    taken_ = false;
    open_ = false;
    any_ = Take(&cur_);
    hasNext_ = any_ && Take(&next_);
    if (any_) Open(cur_);
}

bool JsonDump::Take(Current* into) {
    DumpRecord r{};
    if (!walk_->Next(upTo_, !taken_, &r)) return false;
    taken_ = true;
    into->rec = r;
    into->quiet = quiet_->Quiet(*walk_->in, r);
    into->sent = 0;
    return true;
}

void JsonDump::Open(const Current& c) {
    const char* name = RecordName(c.rec.type);
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["record"] = c.rec.number;
    o["offset"] = c.rec.offset;
    o["type"] = c.rec.type;
    o["name"] = name ? name : "";
    o["size"] = c.rec.size;
    o["title"] = RecordTitle(c.rec);
    std::string s = Dumped(o);
    s.pop_back();  // the closing brace: the calls follow
    std::fputs(s.c_str(), stdout);
    std::fputs(",\"calls\":[", stdout);
    open_ = true;
    first_ = true;
}

void JsonDump::Close() {
    if (open_) std::fputs("]}\n", stdout);
    open_ = false;
}

void JsonDump::MoveOn() {
    Close();
    cur_ = next_;
    hasNext_ = Take(&next_);
    Open(cur_);
}

void JsonDump::Write(const host::Call& c) {
    if (c.routine == ZORA_ID_SoCharSet && !c.ints.empty()) charSet_ = static_cast<uint32_t>(c.ints[0]);
    if (HiddenCall(c, verbose_)) return;
    if (!open_) {
        // Calls of a stretch without records (past the end of the data)
        // stand alone, in an object only when one of them is shown.
        std::fputs("{\"calls\":[", stdout);
        open_ = true;
        first_ = true;
    }
    if (!first_) std::fputc(',', stdout);
    first_ = false;
    std::fputs(Dumped(CallValues(c, charSet_)).c_str(), stdout);
}

void JsonDump::Call(host::Call c) {
    if (!known_) {
        held_.push_back(std::move(c));
        return;
    }
    if (any_) {
        if (c.routine == ZORA_ID_SoSignalBreak || c.routine == 0) {
            // Break queries and the host's own steps come after the record
            // that ended the stretch.
            while (hasNext_) MoveOn();
        } else if (c.routine != ZORA_ID_SoFail) {
            // A report belongs where it was made; anything else moves on to
            // the first record that can still send it.
            while (hasNext_ && (cur_.quiet || !CanSendCall(cur_.rec.type, cur_.sent, c))) MoveOn();
        }
        ++cur_.sent;
    }
    Write(c);
}

void JsonDump::End(uint64_t upTo) {
    if (!known_) {
        std::vector<host::Call> held;
        held.swap(held_);
        Begin(upTo);
        for (host::Call& c : held) Call(std::move(c));
    }
    while (any_ && hasNext_) MoveOn();
    Close();
    walk_->End(upTo);
    known_ = false;
}

}  // namespace emfhost
