#!/usr/bin/env bash
# Every program in BIN-DIR keeps the command-line conventions: --help prints its usage on
# standard output only, with status 0; --version prints "NAME VERSION"; an unknown option,
# wherever it stands, fails with a message naming it on standard error and creates nothing.
# Each run starts in an empty folder, so anything a run creates is seen.
# Usage: program_conventions_test.sh BIN-DIR VERSION
set -u
bin=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run PROGRAM ARGUMENTS...: sets status, out, err and created (what the run left behind).
run() {
  rm -rf "$scratch/work" && mkdir "$scratch/work"
  (cd "$scratch/work" && exec "$@" >"$scratch/out" 2>"$scratch/err")
  status=$?
  out=$(cat "$scratch/out") err=$(cat "$scratch/err") created=$(ls -A "$scratch/work")
}

# expect_refused WHAT OPTION: the latest run failed over OPTION and left nothing.
expect_refused() {
  [ "$status" -ne 0 ] || fail "$1: status 0"
  [[ "$err" == *"$2"* ]] || fail "$1: no message naming $2 on standard error: $err"
  [ -z "$created" ] || fail "$1: created $created"
}

programs=()
for p in "$bin"/*; do [ -f "$p" ] && [ -x "$p" ] && programs+=("$p"); done
[ ${#programs[@]} -gt 0 ] || { echo "FAIL: no programs in $bin"; exit 1; }

for program in "${programs[@]}"; do
  name=$(basename "$program")
  run "$program" --help
  [ "$status" -eq 0 ] || fail "$name --help: status $status"
  [ -n "$out" ] || fail "$name --help: no usage on standard output"
  [ -z "$err" ] || fail "$name --help: wrote to standard error: $err"
  [ -z "$created" ] || fail "$name --help: created $created"

  run "$program" --version
  [ "$status" -eq 0 ] || fail "$name --version: status $status"
  [ "$out" = "$name $version" ] || fail "$name --version: printed '$out', not '$name $version'"
  [ -z "$err" ] || fail "$name --version: wrote to standard error: $err"

  run "$program" --no-such-option
  expect_refused "$name --no-such-option" --no-such-option
done

# Unknown options where a program would otherwise take a name or write a file: the last
# word of each row is the unknown option.
while read -r name arguments; do
  [ -x "$bin/$name" ] || continue
  # shellcheck disable=SC2086  # the row's words are the arguments
  run "$bin/$name" $arguments
  expect_refused "$name $arguments" "${arguments##* }"
done <<'ROWS'
kelvarin-meshes -o
kelvarin-meshes out --flat
kelvarin-textures fonts out --sheet
kelvarin-preview show fonts out -v
kelvarin-music --mp3 song.mp3 --loud
kelvarin-replay trace.ktrace --device hal --fast
kelvarin-arc a new.rar list.txt --solid
kelvarin-arc x old.rar -o out -z
kelvarin-capture --null --fps 2 --turbo
ROWS

# "--" ends the options: a folder name may then start with '-'.
if [ -x "$bin/kelvarin-meshes" ]; then
  run "$bin/kelvarin-meshes" -- -meshes
  [ "$status" -eq 0 ] && [ -f "$scratch/work/-meshes/tube.x" ] ||
    fail "kelvarin-meshes -- -meshes: status $status, created '$created': $err"
fi

[ "$failures" -eq 0 ]
