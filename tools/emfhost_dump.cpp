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
// in what the module sends (a test of the module checks it). For people a
// stretch is printed once it has ended; --json writes each call as it
// comes (emfhost_dump_json.cpp), the stretch's end told beforehand by a
// second document of the same input that reads one stretch ahead.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emfhost_dump.h"
#include "emfhost_wire.h"
#include "search_path.h"

namespace emfhost {
namespace {

struct Dumper {
    bool verbose = false, json = false;
    DumpWalk walk;
    QuietRecords quiet;
    JsonDump stream{&walk, &quiet, false};
    std::vector<host::Call> calls;  // of the stretch being read, for people
    bool firstGroup = true;

    void Add(host::Call c) {
        if (json) stream.Call(std::move(c));
        else calls.push_back(std::move(c));
    }
    // The stretch being read ended at upTo (0: the header record alone).
    void End(uint64_t upTo) {
        if (json) stream.End(upTo);
        else Flush(upTo);
    }

    static int32_t OnCall(void* user, uint32_t routine, const int32_t* ints, uint32_t nints,
                          const uint8_t* bytes, uint32_t nbytes) {
        auto* d = static_cast<Dumper*>(user);
        host::Call c = FormatKitCall(routine, ints, nints, bytes, nbytes);
        if (d->json) std::string().swap(c.line);  // --json shows the values, not the line
        d->Add(std::move(c));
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
                d->Add(std::move(c));
                d->End(0);  // open and section: under the header record
                return;
            case ZORA_STEP_READ:
                c.line = "= VwStreamRead " + std::to_string(result) + " " + std::to_string(resume);
                d->Add(std::move(c));
                d->End(resume);
                return;
            default: c.line = "= VwStreamClose";
        }
        d->Add(std::move(c));
    }

    // Names the records up to `upTo` and prints the stretch's calls under
    // the last of them (upTo 0: the header record alone).
    void Flush(uint64_t upTo) {
        std::vector<DumpRecord> recs;
        for (DumpRecord r{}; walk.Next(upTo, recs.empty(), &r);) recs.push_back(r);
        walk.End(upTo);
        // Each record with the calls it sent; calls after the last record
        // (the end of the data) stand alone.
        std::vector<std::vector<host::Call>> own(recs.size() + 1);
        std::vector<uint32_t> types;
        std::vector<bool> quietOnes;
        for (const DumpRecord& r : recs) {
            types.push_back(r.type);
            quietOnes.push_back(quiet.Quiet(*walk.in, r));
        }
        const std::vector<size_t> owner = AttributeCalls(types, quietOnes, calls);
        for (size_t i = 0; i < calls.size(); ++i) own[recs.empty() ? 0 : owner[i]].push_back(calls[i]);
        for (size_t i = 0; i < recs.size(); ++i) {
            const std::string head = RecordTitle(recs[i]);
            People(&head, own[i]);
        }
        if (recs.empty()) People(nullptr, own[0]);
        calls.clear();
    }

    bool Hidden(const host::Call& c) const { return HiddenCall(c, verbose); }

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

};

// A document read one break at a time beside the dumped one, for where each
// of its stretches ends. Without a kit, or when it cannot be opened, it
// tells nothing, and the dump holds each stretch's calls until its end.
class Probe {
public:
    Probe(zora_kit* kit, const Options& o, const Input& in) {
        if (kit == nullptr || zora_doc_new(kit, &doc_) != ZORA_KIT_OK) return;
        ApplyAnswers(doc_, o, false);
        zora_doc_on_step(doc_, &Probe::OnStep, this);
        if (OpenInput(doc_, in) != ZORA_KIT_OK) Drop();
    }
    ~Probe() { Drop(); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // Reads the next stretch; where it ended.
    bool Next(uint64_t* upTo) {
        if (doc_ == nullptr || finished_) return false;
        read_ = false;
        const int r = zora_doc_step(doc_, 1, &finished_);
        if (r != ZORA_KIT_OK) finished_ = 1;
        *upTo = resume_;
        return read_;
    }

private:
    static void OnStep(void* user, uint32_t step, int32_t, uint32_t resume) {
        auto* p = static_cast<Probe*>(user);
        if (step != ZORA_STEP_READ) return;
        p->read_ = true;
        p->resume_ = resume;
    }
    void Drop() {
        if (doc_ == nullptr) return;
        zora_doc_close(doc_);
        zora_doc_free(doc_);
        doc_ = nullptr;
    }

    zora_doc* doc_ = nullptr;
    int finished_ = 0;
    bool read_ = false;
    uint32_t resume_ = 0;
};

// Reads with a budget of one break, so that each stretch read is named by
// its records; after the run, what the module left in host memory.
class DumpReader : public DocumentReader {
public:
    DumpReader(bool verbose, bool json) {
        dumper_.verbose = verbose;
        dumper_.json = json;
        dumper_.stream = JsonDump(&dumper_.walk, &dumper_.quiet, verbose);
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
    int Read(zora_doc* doc, const Input& in) override {
        // --json writes each call as it comes, which needs the end of each
        // stretch before it is read: a second document of the same input,
        // whose calls go nowhere, reads one stretch ahead and tells it.
        Probe probe(dumper_.json ? Kit() : nullptr, Given(), in);
        int r = ZORA_KIT_OK;
        for (int finished = 0; !finished && r == ZORA_KIT_OK;) {
            uint64_t upTo = 0;
            if (probe.Next(&upTo)) dumper_.stream.Begin(upTo);
            r = zora_doc_step(doc, 1, &finished);
        }
        return r;
    }
    // The failure is told after the host memory's line, below the dump.
    int Finish(int result, const Input& in) override {
        if (dumper_.json ? dumper_.stream.Pending() : !dumper_.calls.empty()) dumper_.End(dumper_.walk.offset);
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
