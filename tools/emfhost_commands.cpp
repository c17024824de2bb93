// SPDX-License-Identifier: MIT
// emfhost_commands.cpp: emfhost's table of commands, from which come the
// usage text, the list of commands, each command's help and its dispatch.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "emfhost.h"

namespace emfhost {

const std::vector<Command>& Commands() {
    static const std::vector<Command> table = {
        {"trace", {{"trace FILE", "print the canonical trace of FILE"}}, &kTraceLine, RunTrace, 0},
        {"dump",
         {{"dump [FILE]", "the same calls described for people, by record\n(without FILE: the bundled sample.emf)"}},
         &kDumpLine, RunDump, 0},
        {"info", {{"info FILE...", "what each file's header and records say"}}, &kInfoLine, RunInfo, 0},
        {"images", {{"images FILE...", "write each placed image (--outdir DIR)"}}, &kImagesLine, RunImages, 0},
        {"text", {{"text FILE...", "print the text of each file in reading order"}}, &kTextLine, RunText, 0},
        {"render",
         {{"render FILE -o OUT", "draw FILE to OUT (.png, .svg, .pdf; - for standard\noutput, with --format)"},
          {"render -d DIR FILE...", "draw each FILE to DIR/STEM.png (--format, -j N)"},
          {"render --fit WxH ...", "the picture fitted in W x H pixels (a thumbnail)"}},
         nullptr, RunRender, kInPlugin},
    };
    return table;
}

std::string CommandNames() {
    std::string s;
    for (const Command& c : Commands()) s += (s.empty() ? "" : ", ") + std::string(c.name);
    return s;
}

std::string Usage() {
    std::string s =
        "usage: emfhost [--module PATH] COMMAND [OPTIONS] FILE...\n"
        "       emfhost --version | --help | help COMMAND\n"
        "\n"
        "commands:\n";
    // Two columns: how a command is called, then what it does, its further
    // lines under the second column.
    constexpr size_t kColumn = 21;
    for (const Command& c : Commands()) {
        for (const auto& [call, what] : c.summary) {
            std::string left = std::string("  ") + call;
            left += left.size() < kColumn ? std::string(kColumn - left.size(), ' ') : "  ";
            std::string text = what;
            for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', nl + 1))
                text.insert(nl + 1, std::string(kColumn, ' '));
            s += left + text + "\n";
        }
    }
    // The closing paragraph, its words filled to 74 columns.
    std::string text =
        "FILE - reads standard input; a gzip-compressed FILE (.emz) is inflated. emfhost COMMAND --help "
        "lists the command's options. Exit codes:";
    for (const auto& [code, what] : ExitCodes())
        text += " " + std::to_string(code) + " " + what + (code == ExitCodes().back().first ? "." : ",");
    std::string line;
    s += "\n";
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > 74) s += line + "\n", line.clear();
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    return s + line + "\n";
}

const std::vector<std::pair<int, const char*>>& ExitCodes() {
    static const std::vector<std::pair<int, const char*>> codes = {
        {kOk, "done"},
        {kUsage, "usage"},
        {kCannotOpen, "cannot open an input"},
        {kNotEmf, "not an Enhanced Metafile"},
        {kNoMemory, "out of memory"},
        {kNoModule, "module not loaded"},
        {kFailed, "the module or a conversion failed"},
        {kWriteError, "an output could not be written"},
        {kDamaged, "a damaged input (--strict)"},
    };
    return codes;
}

const CommandLine& LineOf(const Command& cmd) { return cmd.line != nullptr ? *cmd.line : PluginLine(); }

namespace {

const Command* CommandNamed(const std::string& name) {
    for (const Command& c : Commands())
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace

int ShowHelp(const std::string& topic, const std::string& module) {
    const Command* cmd = CommandNamed(topic);
    if (cmd == nullptr) return Report(kUsage, "no command " + topic + " (commands: " + CommandNames() + ")");
    const std::string help = (cmd->flags & kInPlugin) != 0 ? RenderHelp(module) : HelpOf(*cmd->line);
    std::fputs(help.c_str(), stdout);
    return FlushStdout() ? kOk : kWriteError;
}

int RunCommand(int argc, char** argv, const std::string& module) {
    const Command* cmd = CommandNamed(argv[0]);
    if (cmd == nullptr)
        return Report(kUsage, std::string("unknown command ") + argv[0] + " (commands: " + CommandNames() + ")");
    Invocation call{argc, argv, module, {}};
    if ((cmd->flags & kInPlugin) == 0)
        if (auto done = ParseOrAnswer(*cmd->line, argc, argv, &call.options)) return *done;
    return cmd->run(call);
}

}  // namespace emfhost
