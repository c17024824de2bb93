// SPDX-License-Identifier: MIT
// emfhost_dump.cpp: emfhost dump, the calls of a document for people, each
// group under the record that sent it.
//
// The module does not say which record it is handling, but it hands control
// back after any record that offers a break when the host asks for it: the
// dump reads with a budget of one break, so each VwStreamRead covers the
// records from the resume offset before it to the one after it, and the
// dump's own walk of the record headers over that stretch names them. The
// calls of a stretch are then handed to its records by what each record can
// send (emfhost_attribute.cpp). Resuming after every break changes nothing
// in what the module sends (a test of the module checks it).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emfhost.h"
#include "emfhost_json.h"
#include "emfhost_wire.h"
#include "search_path.h"

namespace emfhost {

// For each call of a stretch, the index of the record (of `types`, the
// stretch's record types in file order) that sent it.
// quiet[i]: the record is known to send nothing.
std::vector<size_t> AttributeCalls(const std::vector<uint32_t>& types, const std::vector<bool>& quiet,
                                   const std::vector<host::Call>& calls);

namespace {

// The record headers of the input, read as they are needed.
struct RecordWalk {
    const Input* in = nullptr;
    uint64_t number = 1, offset = 0;  // of the next record to name

    bool Header(uint64_t at, uint32_t* type, uint32_t* size) const {
        uint8_t h[8];
        if (!in->ReadAt(at, h, 8)) return false;
        std::memcpy(type, h, 4);
        std::memcpy(size, h + 4, 4);
        return true;
    }
};

struct Dumper {
    bool verbose = false, json = false;
    RecordWalk walk;
    std::vector<host::Call> calls;  // of the stretch being read
    bool firstGroup = true;

    static int32_t OnCall(void* user, uint32_t routine, const int32_t* ints, uint32_t nints,
                          const uint8_t* bytes, uint32_t nbytes) {
        auto* d = static_cast<Dumper*>(user);
        d->calls.push_back(FormatKitCall(routine, ints, nints, bytes, nbytes));
        if (d->json) std::string().swap(d->calls.back().line);  // --json shows the values, not the line
        return 0;
    }

    static void OnStep(void* user, uint32_t step, int32_t result, uint32_t resume) {
        auto* d = static_cast<Dumper*>(user);
        host::Call c;
        c.ints = {result};
        switch (step) {
            case ZORA_STEP_OPEN: c.line = "= VwStreamOpen " + std::to_string(result); break;
            case ZORA_STEP_SECTION:
                c.line = "= VwStreamSection " + std::to_string(result);
                d->calls.push_back(c);
                d->Flush(0);  // open and section: under the header record
                return;
            case ZORA_STEP_READ:
                c.line = "= VwStreamRead " + std::to_string(result) + " " + std::to_string(resume);
                d->calls.push_back(c);
                d->Flush(resume);
                return;
            default: c.line = "= VwStreamClose";
        }
        d->calls.push_back(c);
    }

    // Names the records up to `upTo` and prints the stretch's calls under
    // the last of them (upTo 0: the header record alone).
    void Flush(uint64_t upTo) {
        struct Rec {
            uint64_t number, offset;
            uint32_t type, size;
        };
        std::vector<Rec> recs;
        uint32_t type = 0, size = 0;
        if (upTo == 0) {
            if (walk.Header(0, &type, &size) && size >= 8) {
                recs.push_back({1, 0, type, size});
                walk.number = 2;
                walk.offset = size;
            }
        } else {
            while (walk.offset < upTo && walk.Header(walk.offset, &type, &size) && size >= 8 &&
                   walk.offset + size <= upTo) {
                recs.push_back({walk.number++, walk.offset, type, size});
                walk.offset += size;
            }
            if (walk.offset != upTo) walk.offset = upTo;  // resumed elsewhere: the walk follows
        }
        std::vector<std::string> heads;
        for (const Rec& r : recs) {
            char b[96];
            const char* name = RecordName(r.type);
            std::snprintf(b, sizeof b, "#%llu @0x%llx %s (%u bytes)",
                          static_cast<unsigned long long>(r.number),
                          static_cast<unsigned long long>(r.offset),
                          name ? name : ("type " + std::to_string(r.type)).c_str(), r.size);
            heads.push_back(b);
        }
        // Each record with the calls it sent; calls after the last record
        // (the end of the data) stand alone.
        std::vector<std::vector<host::Call>> own(recs.size() + 1);
        std::vector<uint32_t> types;
        std::vector<bool> quiet;
        for (const Rec& r : recs) {
            types.push_back(r.type);
            quiet.push_back(Quiet(r.type, r.offset));
        }
        const std::vector<size_t> owner = AttributeCalls(types, quiet, calls);
        for (size_t i = 0; i < calls.size(); ++i) own[recs.empty() ? 0 : owner[i]].push_back(calls[i]);
        for (size_t i = 0; i < recs.size(); ++i) {
            if (json) Json(&recs[i], heads[i], own[i]);
            else People(&heads[i], own[i]);
        }
        if (recs.empty()) {
            if (json) Json<Rec>(nullptr, "", own[0]);
            else People(nullptr, own[0]);
        }
        calls.clear();
    }

    // The module recomputes the mapping for EMR_SETVIEWPORTORGEX only when
    // the origin moves; EMR_RESTOREDC may bring back any origin.
    bool viewportKnown = true;
    int32_t viewportOrg[2] = {0, 0};
    bool Quiet(uint32_t type, uint64_t offset) {
        if (type == wire::EMR_RESTOREDC) viewportKnown = false;
        if (type != wire::EMR_SETVIEWPORTORGEX) return false;
        uint8_t b[8];
        if (!walk.in->ReadAt(offset + 8, b, 8)) return false;
        int32_t o[2];
        std::memcpy(o, b, 8);
        const bool same = viewportKnown && o[0] == viewportOrg[0] && o[1] == viewportOrg[1];
        viewportKnown = true;
        viewportOrg[0] = o[0];
        viewportOrg[1] = o[1];
        return same;
    }

    bool Hidden(const host::Call& c) const {
        if (verbose) return false;
        if (c.routine == ZORA_ID_SoSignalBreak) return true;
        // The host's steps only when they did not succeed.
        return c.routine == 0 && (c.ints.empty() || c.ints[0] == 0);
    }

    // The default palette, a grey ramp of 256 entries, as one line.
    static bool DefaultPalette(const std::vector<host::Call>& v, size_t at) {
        if (at + 257 >= v.size() || v[at].routine != ZORA_ID_SoPaletteBegin) return false;
        for (size_t i = 0; i < 256; ++i) {
            const host::Call& c = v[at + 1 + i];
            if (c.routine != ZORA_ID_SoPaletteColor || c.ints.size() != 3) return false;
            for (int32_t x : c.ints)
                if ((static_cast<uint32_t>(x) & 0xFF) != i) return false;
        }
        return v[at + 257].routine == ZORA_ID_SoPaletteEnd;
    }

    // The lines of some calls: text runs joined, the default palette folded.
    std::vector<std::string> Lines(const std::vector<host::Call>& of) const {
        std::vector<std::string> out;
        TextRun run;
        std::vector<int32_t> advances;
        auto endRun = [&] {
            if (run.Empty()) return;
            std::string s = "text \"" + run.Text() + "\" (" +
                            std::to_string(run.Size()) + " characters, " + run.Encoding() + ")";
            if (!advances.empty()) {
                s += " advances";
                for (int32_t a : advances) s += " " + std::to_string(a);
            }
            out.push_back(s);
            run.Clear();
            advances.clear();
        };
        for (size_t i = 0; i < of.size(); ++i) {
            const host::Call& c = of[i];
            if (c.routine == ZORA_ID_SoCharSet) run.SetCharSet(static_cast<uint32_t>(c.ints[0]));
            if (c.routine == ZORA_ID_SoEmitChar) {
                run.Add(static_cast<uint32_t>(c.ints[0]));
                continue;
            }
            if (c.routine == ZORA_ID_SoProperty && !run.Empty() && static_cast<uint32_t>(c.ints[0]) == wire::kPropertySpacing) {
                advances.push_back(c.ints[2]);  // the spacing of the character before
                continue;
            }
            if (Hidden(c)) continue;
            endRun();
            if (DefaultPalette(of, i)) {
                out.push_back("SoPaletteBegin .. SoPaletteEnd: the default palette, 256 greys");
                i += 257;
                continue;
            }
            out.push_back(DescribeCall(c));
        }
        endRun();
        return out;
    }

    void People(const std::string* head, const std::vector<host::Call>& of) {
        const std::vector<std::string> lines = Lines(of);
        if (head != nullptr) std::printf("%s\n", head->c_str());
        if (head == nullptr && !lines.empty() && !firstGroup) std::printf("(after the last record)\n");
        for (const std::string& l : lines) std::printf("  %s\n", l.c_str());
        firstGroup = false;
    }

    // One object per record, written as soon as its stretch ends, its
    // calls one at a time: what is held is the stretch's calls as they came
    // (integers and payload bytes), never their text.
    template <typename R>
    void Json(const R* rec, const std::string& head, const std::vector<host::Call>& of) {
        auto shown = [this](const host::Call& c) { return !Hidden(c); };
        if (rec == nullptr && std::none_of(of.begin(), of.end(), shown)) return;
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        if (rec != nullptr) {
            const char* name = RecordName(rec->type);
            o["record"] = rec->number;
            o["offset"] = rec->offset;
            o["type"] = rec->type;
            o["name"] = name ? name : "";
            o["size"] = rec->size;
            o["title"] = head;
        }
        std::string s = Dumped(o);
        s.pop_back();  // the closing brace: the calls follow
        std::fputs(s.c_str(), stdout);
        std::fputs(rec != nullptr ? ",\"calls\":[" : "\"calls\":[", stdout);
        bool first = true;
        for (const host::Call& c : of) {
            if (c.routine == ZORA_ID_SoCharSet && !c.ints.empty()) charSet = static_cast<uint32_t>(c.ints[0]);
            if (!shown(c)) continue;
            if (!first) std::fputc(',', stdout);
            first = false;
            std::fputs(Dumped(CallValues(c, charSet)).c_str(), stdout);
        }
        std::fputs("]}\n", stdout);
    }

    // Compact, strings made valid UTF-8 (a face name in another encoding).
    static std::string Dumped(const nlohmann::ordered_json& j) {
        return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }

    uint32_t charSet = 0;  // the last SoCharSet, for the characters of --json
};

// Reads with a budget of one break, so that each stretch read is named by
// its records; after the run, what the module left in host memory.
class DumpReader : public DocumentReader {
public:
    DumpReader(bool verbose, bool json) {
        dumper_.verbose = verbose;
        dumper_.json = json;
    }

private:
    void Loaded() override {
        liveBefore_ = zora_host_live_handles();
        misuseBefore_ = zora_host_misuse_count();
    }
    void Prepare(zora_doc* doc, const Input& in, bool) override {
        dumper_.walk.in = &in;
        zora_doc_on_all(doc, &Dumper::OnCall, &dumper_);
        zora_doc_on_step(doc, &Dumper::OnStep, &dumper_);
    }
    int Read(zora_doc* doc, const Input&) override {
        int r = ZORA_KIT_OK;
        for (int finished = 0; !finished && r == ZORA_KIT_OK;) r = zora_doc_step(doc, 1, &finished);
        return r;
    }
    // The failure is told after the host memory's line, below the dump.
    int Finish(int result, const Input& in) override {
        if (!dumper_.calls.empty()) dumper_.Flush(dumper_.walk.offset);
        return failure_ = FailureOf(result, in, &why_);
    }
    void Unloaded() override {
        if (!dumper_.json) {
            const uint32_t live = zora_host_live_handles();
            std::printf("= host memory: %u handles left", live > liveBefore_ ? live - liveBefore_ : 0);
            const uint32_t misuse = zora_host_misuse_count();
            std::printf(misuse == misuseBefore_ ? ", no misuse\n" : ", misuse:\n");
            for (uint32_t i = misuseBefore_; i < misuse; ++i) std::printf("=   %s\n", zora_host_misuse(i));
        }
        std::fflush(stdout);
        if (failure_ != kOk) Report(failure_, why_);
    }

    Dumper dumper_;
    uint32_t liveBefore_ = 0, misuseBefore_ = 0;
    int failure_ = kOk;
    std::string why_;
};

}  // namespace

const CommandLine kDumpLine = [] {
    CommandLine s{"dump", "[OPTIONS] [FILE]",
                  "Shows the calls the module makes for FILE for people: each group under\n"
                  "the record that sent it (#N @OFFSET NAME (SIZE bytes)), payloads decoded,\n"
                  "characters as UTF-8 text per run, the default palette as one line.\n"
                  "Without FILE: the bundled sample.emf (beside emfhost, or installed in\n"
                  "share/zorez_ora/); - reads standard input.",
                  CommonOptions(), 0, 1};
    for (const OptionUse& o : AnswerOptions(false))
        if (o.id != Opt::BreakAnswer) s.options.push_back(o);
    s.options.push_back({Opt::Verbose, "also show break queries and the host's steps"});
    s.options.push_back({Opt::Json, "one JSON object per record, its calls with their payloads' fields\n(docs/dump.schema.json)"});
    for (const OptionUse& o : InputOptions(false)) s.options.push_back(o);
    return s;
}();

int RunDump(const Invocation& call) {
    Options o = call.options;
    if (o.inputs.empty()) {
        // Beside emfhost in the build tree; under share/ when installed.
        const std::string dir = zpath::ExecutableFolder();
        std::string tried;
        const std::string found =
            zpath::FirstPresent({dir + "/sample.emf", dir + "/../share/zorez_ora/sample.emf"}, R_OK, &tried);
        o.inputs.push_back(found.empty() ? dir + "/sample.emf" : found);
    }
    DumpReader reader(o.Flag(Opt::Verbose), o.Flag(Opt::Json));
    return RunInputs(o, call.module, reader);
}

}  // namespace emfhost
