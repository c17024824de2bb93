// SPDX-License-Identifier: MIT
// bench_main: runs the benchmarks with the console reporter, then prints a
// summary of the figures that compare: the module and the minimal loop
// against libUEMF on the corpus and their ratios, MB/s per generated family,
// and for each adversarial kind the times at n and 4n and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Figure {
    double ms = 0;             // real time per iteration
    double bytesPerSecond = 0;
    double recordsPerSecond = 0;
    bool failed = false;
    std::string error;
    uint32_t runs = 0;         // repetitions seen; the figure is the fastest
    std::map<std::string, double> counters;  // the fastest run's
    std::vector<double> times; // ms of every run that did not fail

    // The median of the runs' times (the mean of the middle two of an even
    // count), 0 when none succeeded.
    double MedianMs() const {
        if (times.empty()) return 0;
        std::vector<double> t = times;
        std::sort(t.begin(), t.end());
        const size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
};

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal; counters as columns.
    SummaryReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Of repeated runs the fastest counts: on a shared machine the other
        // load only ever slows a run down, so the best of several is the
        // closest to what the code itself costs.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate) continue;
            const double ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Figure& f = figures_[run.run_name.function_name][run.run_name.args];
            if (!run.error_occurred) f.times.push_back(ms);
            if (f.runs++ > 0 && !f.failed && (run.error_occurred || f.ms <= ms)) continue;
            const uint32_t seen = f.runs;
            std::vector<double> times = std::move(f.times);
            f = Figure{};
            f.runs = seen;
            f.times = std::move(times);
            f.failed = run.error_occurred;
            f.error = run.error_message;
            f.ms = ms;
            if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end())
                f.bytesPerSecond = it->second.value;
            if (auto it = run.counters.find("records/s"); it != run.counters.end())
                f.recordsPerSecond = it->second.value;
            for (const auto& [name, counter] : run.counters) f.counters[name] = counter.value;
        }
    }

    void PrintSummary() const {
        std::printf("\n==== Summary (MB = 2^20 bytes) ====\n");
        PrintCorpus();
        PrintFamilies();
        PrintAdversarial();
        std::fflush(stdout);
    }

private:
    static constexpr double kMB = 1 << 20;

    const Figure* Find(const std::string& name, const std::string& args = "") const {
        auto it = figures_.find(name);
        if (it == figures_.end()) return nullptr;
        auto jt = it->second.find(args);
        return jt == it->second.end() ? nullptr : &jt->second;
    }

    // One line of the corpus table: throughput of the fastest run, and the
    // fastest and median times.
    static void PrintCorpusLine(const char* label, const Figure* f) {
        if (!f) return;
        if (f->failed) {
            std::printf("  %-22s skipped: %s\n", label, f->error.c_str());
            return;
        }
        std::printf("  %-22s %9.1f MB/s %12.0f records/s   %7.3f ms fastest %7.3f ms median\n", label,
                    f->bytesPerSecond / kMB, f->recordsPerSecond, f->ms, f->MedianMs());
    }

    // The throughput ratio of a to b (b's time over a's), from the fastest
    // runs and from the medians.
    static void PrintRatio(const char* label, const Figure* a, const Figure* b, const char* note) {
        if (!a || !b || a->failed || b->failed || a->ms <= 0 || a->MedianMs() <= 0) return;
        std::printf("  %-22s %9.3f fastest %7.3f median%s\n", label, b->ms / a->ms, b->MedianMs() / a->MedianMs(),
                    note);
    }

    void PrintCorpus() const {
        const Figure* mod = Find("BM_Corpus/module");
        const Figure* uemf = Find("BM_Corpus/libuemf");
        const Figure* minimal = Find("BM_Corpus/minimal");
        const Figure* any = mod ? mod : uemf ? uemf : minimal;
        if (any) std::printf("corpus (real files, from memory, %u runs each):\n", any->runs);
        PrintCorpusLine("module, null host", mod);
        PrintCorpusLine("minimal loop", minimal);
        PrintCorpusLine("libUEMF checked walk", uemf);
        PrintRatio("module / libUEMF", mod, uemf, "  (goal: at least 0.75)");
        PrintRatio("minimal / libUEMF", minimal, uemf, "  (the practical ceiling)");
        PrintRatio("module / minimal", mod, minimal, "");
        for (const auto& [args, label] : {std::pair<const char*, const char*>{"0", "no buffer answer"},
                                          {"64", "64 KiB buffer"}}) {
            const Figure* paired = Find("BM_Corpus/paired", args);
            if (!paired || paired->failed || !paired->counters.count("pairs")) continue;
            const auto& k = paired->counters;
            std::printf("  module / libUEMF, paired, %s: %.3f median of %.0f pairs (quartiles %.3f to %.3f)\n",
                        label, k.at("ratio median"), k.at("pairs"), k.at("ratio q1"), k.at("ratio q3"));
        }
    }

    void PrintFamilies() const {
        bool any = false;
        for (const auto& [name, byArgs] : figures_) {
            if (name.rfind("BM_Family/", 0) != 0) continue;
            if (!any) std::printf("generated families (32 MB each, null host):\n");
            any = true;
            for (const auto& [args, f] : byArgs) {
                if (f.failed) std::printf("  %-12s failed: %s\n", name.substr(10).c_str(), f.error.c_str());
                else
                    std::printf("  %-12s %9.1f MB/s  %12.0f records/s\n", name.substr(10).c_str(),
                                f.bytesPerSecond / kMB, f.recordsPerSecond);
            }
        }
    }

    void PrintAdversarial() const {
        bool any = false;
        for (const auto& [name, byArgs] : figures_) {
            if (name.rfind("BM_Adversarial/", 0) != 0) continue;
            if (!any)
                std::printf("adversarial inputs (time at 4n at most ~4.5 x time at n):\n"
                            "  %-13s %8s %10s %8s %10s %7s\n",
                            "kind", "n", "ms at n", "4n", "ms at 4n", "ratio");
            any = true;
            // args are "n:<value>"; pair each n with 4n.
            std::map<long long, const Figure*> byN;
            for (const auto& [args, f] : byArgs)
                if (args.rfind("n:", 0) == 0) byN[std::stoll(args.substr(2))] = &f;
            for (const auto& [n, f] : byN) {
                auto four = byN.find(4 * n);
                if (four == byN.end()) continue;
                const Figure* g = four->second;
                if (f->failed || g->failed) {
                    std::printf("  %-13s failed: %s\n", name.substr(15).c_str(),
                                (f->failed ? f->error : g->error).c_str());
                    continue;
                }
                std::printf("  %-13s %8lld %10.2f %8lld %10.2f %7.2f%s\n", name.substr(15).c_str(), n,
                            f->ms, 4 * n, g->ms, g->ms / f->ms, g->ms / f->ms > 4.5 ? "  > 4.5" : "");
            }
        }
    }

    std::map<std::string, std::map<std::string, Figure>> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
