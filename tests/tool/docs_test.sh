#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# emfhost's manual page and bash completion against what emfhost itself
# says it takes: every command of emfhost --help and every option of each
# command's --help is in both, the manual renders without warnings, and the
# completion loads in a plain bash and completes commands, options and
# their values.
#
#   docs_test.sh EMFHOST MAN_PAGE COMPLETION
set -euo pipefail
emfhost=$1 man_page=$2 completion=$3
fail() { echo "docs test: $*" >&2; exit 1; }
[ -s "$man_page" ] || fail "no manual page $man_page"
[ -s "$completion" ] || fail "no completion $completion"

# The files are what this emfhost makes now (not left from an older build),
# and the generator refuses what it does not make.
cmp -s <("$emfhost" --generate=man) "$man_page" || fail "$man_page is not emfhost --generate=man's"
cmp -s <("$emfhost" --generate=bash-completion) "$completion" || fail "$completion is not emfhost's"
rc=0
"$emfhost" --generate=zsh > /dev/null 2>&1 || rc=$?
[ "$rc" = 2 ] || fail "--generate=zsh: exit $rc, not 2"

# The commands, as the usage lists them (two spaces, then the name).
mapfile -t commands < <("$emfhost" --help | sed -n '/^commands:/,/^$/p' | sed -n 's/^  \([a-z]\+\) .*/\1/p' | uniq)
[ "${#commands[@]}" -ge 6 ] || fail "the usage lists ${#commands[@]} commands"

# The manual as roff source, and its section of one command.
section() { awk -v c="$1" '/^\.SS / { on = index($0, "\"emfhost " c " ") == 1 + 4 } /^\.SH / { on = 0 } on' "$man_page"; }
options_of() { "$emfhost" help "$1" | sed -n 's/^ \+\(-[a-z], \)\?\(--[a-z0-9-]\+\).*/\1\2/p' | tr -d ','; }
roff() { printf '%s' "$1" | sed 's/-/\\-/g'; }

# render's options (only --help in a build without the renderer).
mapfile -t render_options < <(options_of render | awk '{ print $NF }')
total=0
for c in "${commands[@]}"; do
  grep -qF ".SS \"emfhost $c " "$man_page" || fail "the manual has no section for $c"
  grep -qE "^        $c\) opts='" "$completion" || fail "the completion has no options for $c"
  grep -qE "_emfhost_reply -W '([a-z ]* )?$c( [a-z ]*)?' " "$completion" || fail "the completion does not offer $c"
  body=$(section "$c")
  opts=$(grep -E "^        $c\) opts='" "$completion")
  count=0
  while read -r letter long; do
    [ -n "$long" ] || { long=$letter; letter=; }
    for o in $letter $long; do
      grep -qF "\\fB$(roff "$o")\\fR" <<<"$body" || fail "the manual's $c has no $o"
      grep -qE "[' ]$o[' ]" <<<"$opts" || fail "the completion of $c has no $o"
    done
    count=$((count + 1))
  done < <(options_of "$c")
  [ "$count" -ge 1 ] || fail "$c --help lists no option"
  total=$((total + count))
done
# (The options were read at all: every command has several, but render in a
# build without the renderer.)
[ "$total" -ge 20 ] || fail "the commands' --help list $total options in all"

# The manual renders without a warning, and what it shows holds the options.
if command -v man > /dev/null; then
  out=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$man_page" 2> "$man_page.err" | col -b)
else
  out=$(groff -man -Tutf8 -ww "$man_page" 2> "$man_page.err" | col -b)
fi
[ ! -s "$man_page.err" ] || fail "the manual renders with warnings: $(cat "$man_page.err")"
rm -f "$man_page.err"
for word in "EXIT STATUS" "ZOREZ_ORA_MODULE" "emfhost render" "${render_options[@]}"; do
  grep -qF -- "$word" <<<"$out" || fail "the rendered manual does not show $word"
done

# The completion in a plain bash: loaded, then asked as bash would ask.
bash -c "source '$completion'; complete -p emfhost" | grep -qx "complete -F _emfhost emfhost" ||
  fail "the completion does not register _emfhost"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/dir" && touch "$tmp/a.emf" "$tmp/b.EMZ" "$tmp/c.txt" "$tmp/d.emf.gz"
# words (the last is the one completed) -> the answer, sorted
while IFS='|' read -r words want; do
  # render's values, where this build draws.
  [[ $words != "emfhost render -"* || " ${render_options[*]} " == *" --format "* ]] || continue
  got=$(cd "$tmp" && bash -c "source '$completion'; COMP_WORDS=($words); COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1))
    _emfhost; printf '%s\n' \"\${COMPREPLY[@]}\"" | sort | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$want" ] || fail "completing '$words': '$got', not '$want'"
done <<'EOF'
emfhost tr|trace
emfhost --|--help --module --version
emfhost --module x.so re|render
emfhost help i|images info
emfhost render --fo|--format
emfhost render --format ''|pdf png svg
emfhost render --format=p|pdf png
emfhost render -f s|svg
emfhost render --area=b|bounds
emfhost render --background n|none
emfhost render --outdir d|dir
emfhost trace --q|--quiet
emfhost text --dpi ''|
emfhost info ''|a.emf b.EMZ d.emf.gz dir
emfhost frob --|
EOF
echo "docs test passed"
