#!/bin/sh
# kelvarin-arc a, end to end: archives it makes read back through the tool's read side,
# the same inputs give the same bytes, and every failure is reported and leaves nothing.
set -u
arc="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }

seq 1 30000 > numbers.txt
mkdir sub && printf 'hello' > sub/hello.txt
: > empty
awk 'BEGIN { for (i = 0; i < 40000; i++) printf "%c", int(128 + 100 * sin(i / 7)) }' > wave.raw

export SOURCE_DATE_EPOCH=1700000000
"$arc" a -s -m5 -p pw one.rar numbers.txt sub/hello.txt empty wave.raw > /dev/null || fail "a"
"$arc" a -p pw -m5 two.rar -s numbers.txt sub/hello.txt empty wave.raw > /dev/null || fail "a, options mixed in"
cmp -s one.rar two.rar || fail "same inputs, different archives"
"$arc" t one.rar -p pw > /dev/null || fail "t"
"$arc" p one.rar sub/hello.txt -p pw | cmp -s - sub/hello.txt || fail "p"
"$arc" p one.rar wave.raw -p pw | cmp -s - wave.raw || fail "p wave"
"$arc" t one.rar -p wrong > /dev/null 2>&1 && fail "wrong password accepted"

for options in "-m0" "-m1 -mm" "-m3 -mm-" "--alt-marker" "-s --standard-keys -p pw"; do
  # shellcheck disable=SC2086
  "$arc" a $options three.rar numbers.txt wave.raw > /dev/null || fail "a $options"
  keys=""
  case "$options" in *standard*) keys="--standard-keys -p pw" ;; esac
  # shellcheck disable=SC2086
  "$arc" t three.rar $keys > /dev/null || fail "t after a $options"
done

cp one.rar kept.rar
"$arc" a one.rar numbers.txt missing.txt 2> err && fail "missing input accepted"
grep -q "missing.txt" err || fail "no message for the missing input"
cmp -s one.rar kept.rar || fail "a failed run changed the archive"
"$arc" a dir.rar sub 2> err && fail "directory accepted as a file"
grep -q "sub" err || fail "no message for the directory"
"$arc" a nowhere/x.rar numbers.txt 2> err && fail "unwritable output accepted"
grep -q "nowhere/x.rar" err || fail "no message for the unwritable output"
"$arc" a dup.rar numbers.txt ./numbers.txt > /dev/null 2>&1 || fail "distinct names refused"
"$arc" a bad.rar -m7 numbers.txt 2> /dev/null && fail "bad level accepted"
SOURCE_DATE_EPOCH=soon "$arc" a bad.rar numbers.txt 2> /dev/null && fail "bad SOURCE_DATE_EPOCH accepted"
leftovers=$(ls | grep -v -x -e one.rar -e two.rar -e three.rar -e kept.rar -e dup.rar -e err \
  -e numbers.txt -e sub -e empty -e wave.raw)
[ -z "$leftovers" ] || fail "left behind: $leftovers"
echo "tool test passed"
