// SPDX-License-Identifier: MIT
// emfhost_docs.cpp: emfhost's manual page and its bash completion, made
// from the table of commands (emfhost_commands.cpp) and the options'
// declarations (emfhost_options.cpp) by emfhost --generate=man and
// --generate=bash-completion. The build runs them, so that neither can
// list a command or an option the program does not have, nor miss one.
#include <cstdio>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "emfhost.h"

namespace emfhost {
namespace {

// Text as roff reads it: backslashes and hyphens escaped (a plain '-' may
// be set as a hyphen, not the minus an option needs), a line that would
// start with a control character guarded.
std::string Roff(const std::string& text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
        lineStart = c == '\n';
    }
    return out;
}

std::string Bold(const std::string& s) { return "\\fB" + Roff(s) + "\\fR"; }
std::string Italic(const std::string& s) { return "\\fI" + Roff(s) + "\\fR"; }

// -o, --output=OUT
std::string OptionTerm(const OptionSpec& o) {
    std::string s;
    if (o.letter != 0) s += Bold(std::string("-") + o.letter) + ", ";
    s += Bold(std::string("--") + o.name);
    if (o.kind != Kind::Flag) s += "=" + Italic(o.valueName);
    return s;
}

std::string ManPage() {
    std::string s = ".\\\" Made by emfhost --generate=man from emfhost's table of commands.\n";
    s += ".TH EMFHOST 1 \"\" \"zorez_ora " ZORA_VERSION "\" \"User Commands\"\n";
    s += ".nh\n.ad l\n";  // paths and option names are not hyphenated
    s += ".SH NAME\nemfhost \\- trace, describe, extract and draw Enhanced Metafiles through the zorez_ora "
         "module\n";
    s += ".SH SYNOPSIS\n.B emfhost\n[" + Bold("--module") + " " + Italic("PATH") + "] " + Italic("COMMAND") +
         " [" + Italic("OPTIONS") + "] " + Italic("FILE") + "...\n.br\n.B emfhost\n" + Bold("--version") +
         " | " + Bold("--help") + " | " + Bold("help") + " " + Italic("COMMAND") + "\n";
    s += ".SH DESCRIPTION\n" +
         Roff("emfhost loads the filter module zorez_ora.so, drives metafiles through it and shows what the "
              "module makes of them: the calls it sends (trace, dump), the file's header and records (info), "
              "its images (images), its text (text) or its picture (render).") +
         "\n.PP\n" +
         Roff("A FILE of - reads standard input; a gzip-compressed FILE (.emz) is inflated. The module is "
              "looked for beside emfhost, then in " ZORA_BIN_TO_PLUGINDIR
              " relative to emfhost's folder, then at $ZOREZ_ORA_MODULE; --module PATH names it.") +
         "\n";
    s += ".SH COMMANDS\n";
    for (const Command& c : Commands()) {
        const CommandLine& line = LineOf(c);
        s += ".SS \"" + Roff(std::string("emfhost ") + line.name + " " + line.synopsis) + "\"\n";
        s += Roff(line.description) + "\n.PP\nOptions:\n";
        for (const OptionUse& use : line.options) {
            const OptionSpec& o = SpecOf(use.id);
            s += ".TP\n" + OptionTerm(o) + "\n" + Roff(use.help != nullptr ? use.help : o.help) + "\n";
        }
    }
    s += ".SH \"EXIT STATUS\"\n";
    for (const auto& [code, what] : ExitCodes()) s += ".TP\n.B " + std::to_string(code) + "\n" + Roff(what) + "\n";
    s += ".SH ENVIRONMENT\n.TP\n.B ZOREZ_ORA_MODULE\n" +
         Roff("The module's path, where it is not beside emfhost nor in its installed place.") + "\n";
    s += ".SH EXAMPLES\n.nf\n" +
         Roff("emfhost trace drawing.emf > drawing.trace\n"
              "emfhost text -r letters/\n"
              "emfhost render --fit 256x256 drawing.emf -o thumbnail.png\n"
              "emfhost render -j 4 -f svg --outdir pictures/ *.emf\n") +
         ".fi\n";
    return s;
}

// Words for a bash case pattern or word list: no quoting is needed, the
// names being letters, digits and hyphens.
std::string Joined(const std::vector<std::string>& words, const char* sep) {
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : sep) + w;
    return s;
}

std::vector<std::string> Spellings(const OptionSpec& o) {
    std::vector<std::string> v = {std::string("--") + o.name};
    if (o.letter != 0) v.push_back(std::string("-") + o.letter);
    return v;
}

std::string BashCompletion() {
    std::vector<std::string> names;
    for (const Command& c : Commands()) names.push_back(c.name);
    std::string s =
        "# SPDX-License-Identifier: MIT\n"
        "# bash completion of emfhost, made by emfhost --generate=bash-completion from\n"
        "# its table of commands and the options' declarations.\n"
        "\n"
        "# The words compgen ARGS gives, as the answer.\n"
        "_emfhost_reply() {\n"
        "    mapfile -t COMPREPLY < <(compgen \"$@\")\n"
        "}\n"
        "\n"
        "# Metafiles (.emf, .emz, .emf.gz, in any case) and folders.\n"
        "_emfhost_inputs() {\n"
        "    local f\n"
        "    COMPREPLY=()\n"
        "    compopt -o filenames 2>/dev/null\n"
        "    while IFS= read -r f; do\n"
        "        case ${f,,} in\n"
        "            *.emf | *.emz | *.emf.gz) COMPREPLY+=(\"$f\") ;;\n"
        "            *) [[ -d $f ]] && COMPREPLY+=(\"$f\") ;;\n"
        "        esac\n"
        "    done < <(compgen -f -- \"$1\")\n"
        "}\n"
        "\n"
        "_emfhost() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    local i cmd=\n"
        "    COMPREPLY=()\n"
        "    # The command: the first word that is neither an option nor --module's value.\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "            --module) ((i++)) ;;\n"
        "            -*) ;;\n"
        "            *) cmd=${COMP_WORDS[i]}; break ;;\n"
        "        esac\n"
        "    done\n"
        "    # --opt=VALUE is completed as --opt VALUE.\n"
        "    if [[ $cur == --*=* ]]; then\n"
        "        prev=${cur%%=*}\n"
        "        cur=${cur#*=}\n"
        "    fi\n"
        "    if [[ -z $cmd ]]; then\n"
        "        if [[ $prev == --module ]]; then\n"
        "            compopt -o filenames 2>/dev/null\n"
        "            _emfhost_reply -f -- \"$cur\"\n"
        "        elif [[ $cur == -* ]]; then\n"
        "            _emfhost_reply -W '--module --version --help' -- \"$cur\"\n"
        "        else\n"
        "            _emfhost_reply -W '" + Joined(names, " ") + " help' -- \"$cur\"\n"
        "        fi\n"
        "        return\n"
        "    fi\n"
        "    local opts\n"
        "    case $cmd in\n"
        "        help)\n"
        "            _emfhost_reply -W '" + Joined(names, " ") + "' -- \"$cur\"\n"
        "            return\n"
        "            ;;\n";
    // Each command's options; the values of those that take one, which are
    // the same wherever an option is taken.
    std::set<Opt> valued;
    for (const Command& c : Commands()) {
        std::vector<std::string> words;
        for (const OptionUse& use : LineOf(c).options) {
            const OptionSpec& o = SpecOf(use.id);
            for (const std::string& w : Spellings(o)) words.push_back(w);
            if (o.kind != Kind::Flag) valued.insert(use.id);
        }
        s += std::string("        ") + c.name + ") opts='" + Joined(words, " ") + "' ;;\n";
    }
    s += "        *) return ;;\n"
         "    esac\n"
         "    case $prev in\n";
    // One branch per completion action, with every option it serves.
    std::vector<std::pair<std::string, std::vector<std::string>>> actions;
    for (Opt id : valued) {
        const OptionSpec& o = SpecOf(id);
        std::string action;
        switch (o.kind) {
            case Kind::Choice: {
                std::vector<std::string> choices(o.choices.begin(), o.choices.end());
                action = "_emfhost_reply -W '" + Joined(choices, " ") + "' -- \"$cur\"";
                break;
            }
            case Kind::Colour: action = "_emfhost_reply -W 'white black none' -- \"$cur\""; break;
            case Kind::Text:
                action = id == Opt::Outdir ? "compopt -o filenames 2>/dev/null; _emfhost_reply -d -- \"$cur\""
                                           : "compopt -o filenames 2>/dev/null; _emfhost_reply -f -- \"$cur\"";
                break;
            default: action = ":"; break;  // a number or a size: nothing to offer
        }
        size_t at = 0;
        while (at < actions.size() && actions[at].first != action) ++at;
        if (at == actions.size()) actions.push_back({action, {}});
        for (const std::string& w : Spellings(o)) actions[at].second.push_back(w);
    }
    for (const auto& [action, words] : actions)
        s += "        " + Joined(words, " | ") + ")\n            " + action + "\n            return\n            ;;\n";
    s += "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        _emfhost_reply -W \"$opts\" -- \"$cur\"\n"
         "    else\n"
         "        _emfhost_inputs \"$cur\"\n"
         "    fi\n"
         "}\n"
         "complete -F _emfhost emfhost\n";
    return s;
}

}  // namespace

int Generate(const std::string& what) {
    if (what != "man" && what != "bash-completion")
        return Report(kUsage, "--generate: '" + what + "' is not one of man, bash-completion");
    const std::string text = what == "man" ? ManPage() : BashCompletion();
    std::fputs(text.c_str(), stdout);
    return FlushStdout() ? kOk : kWriteError;
}

}  // namespace emfhost
