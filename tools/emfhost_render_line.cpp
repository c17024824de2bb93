// SPDX-License-Identifier: MIT
// emfhost_render_line.cpp: render's command line. It is drawn by the
// render plugin, but declared here with the other commands' so that
// emfhost itself knows it whole: its manual page and its completion are
// made from it as from every other command's line.
#include "emfhost.h"

namespace emfhost {

const CommandLine kRenderLine = [] {
    CommandLine s{"render", "[OPTIONS] FILE -o OUT | --outdir DIR FILE...",
                  "Draws each FILE as the module describes it. -o OUT writes one picture, in the\n"
                  "format OUT's extension names (.png, .svg, .pdf) or --format says; -o - writes\n"
                  "it to standard output (with --format). --outdir DIR writes DIR/STEM.png (or\n"
                  "the --format's extension) for each FILE. FILE - reads standard input. With\n"
                  "several inputs the exit code is the first failure's.",
                  CommonOptions(), 1, SIZE_MAX};
    const std::vector<OptionUse> own = {
        {Opt::Output},
        {Opt::Outdir, "write each picture to DIR/STEM.EXT (created when needed)"},
        {Opt::Format},
        {Opt::Jobs, "convert N files at a time, one process each (default 1)"},
        {Opt::Threads, "convert N files at a time on N threads of this process, with --outdir (not with -j; "
                       "faster for many small files, but one file that crashes ends them all)"},
        {Opt::Dpi, "pixels per inch of the picture, 1 to 10000 (default 96; the size is bounded to 16384 "
                   "pixels a side and 64 megapixels)"},
        {Opt::Scale},
        {Opt::Width},
        {Opt::Height},
        {Opt::Fit},
        {Opt::Stretch},
        {Opt::Background},
        {Opt::SvgText},
        {Opt::SvgOutlines},
        {Opt::Area},
        {Opt::EmfPlus},
        {Opt::BufferKb},
        {Opt::Verbose, "list what could not be drawn faithfully, on standard error (a damaged or truncated "
                       "file is reported in one line even without it, unless --quiet)"},
    };
    s.options.insert(s.options.end(), own.begin(), own.end());
    for (const OptionUse& use : InputOptions(true)) s.options.push_back(use);
    return s;
}();

}  // namespace emfhost
