#!/usr/bin/env bash
# kelvarin-arc end to end: exit status, messages and bytes of each command.
set -u
arc=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check DESCRIPTION EXPECTED-STATUS COMMAND...
  local what=$1 expected=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $what: status $status, expected $expected"; cat "$work/err"; failures=$((failures + 1))
  fi
}

check "list" 0 "$arc" l "$fixtures/sharpcompress_Rar2.rar"
grep -q "CFB109C8  20 m5     -     exe.test.exe" "$work/out" || { echo "FAIL: list columns"; failures=$((failures + 1)); }
check "test plain archives" 0 "$arc" t "$fixtures/zxtune_test_v2.rar" "$fixtures/zxtune_mm.rar" "$fixtures/rarfile_rar2-unix-owner.rar"
check "test enciphered, show keys" 1 "$arc" t "$fixtures/junrar_rar20-password-compressed.rar" -p password
check "test enciphered, standard keys" 0 "$arc" -p password t --standard-keys "$fixtures/junrar_rar20-password-compressed.rar"
check "test an archive of older methods" 1 "$arc" t "$fixtures/sharpcompress_Rar15.rar"
check "missing archive" 1 "$arc" t "$work/none.rar"
grep -q "cannot open" "$work/err" || { echo "FAIL: missing-archive message"; failures=$((failures + 1)); }
check "print" 0 "$arc" p "$fixtures/junrar_rar20-password-stored.rar" secret.txt -p password --standard-keys
grep -q "Second line for the encrypted stream." "$work/out" || { echo "FAIL: printed bytes"; failures=$((failures + 1)); }
check "print a missing entry" 1 "$arc" p "$fixtures/zxtune_test_v2.rar" nothing.bin
grep -q "entry not found" "$work/err" || { echo "FAIL: not-found message"; failures=$((failures + 1)); }
check "extract named" 0 "$arc" x "$fixtures/sharpcompress_Rar2.rar" JPG/TEST.JPG -o "$work/x"
[ "$(cksum <"$work/x/jpg/test.jpg" | cut -d' ' -f2)" = 40372 ] || { echo "FAIL: extracted size"; failures=$((failures + 1)); }
check "extract all" 0 "$arc" x "$fixtures/zxtune_test_v2solid5.rar" -o "$work/all"
cmp -s "$work/all/p5.bin" "$work/all/p5_solid.bin" || { echo "FAIL: solid pair differs"; failures=$((failures + 1)); }
check "extract a missing name" 1 "$arc" x "$fixtures/zxtune_test_v2.rar" nothing.bin -o "$work/none"
# Something other than a regular file, as the archive or as a file to pack, is refused at
# once (a FIFO would otherwise wait for a writer, /dev/zero never end).
mkfifo "$work/fifo" && mkdir "$work/folder"
for odd in "$work/fifo" "$work/folder" /dev/zero; do
  check "test $odd" 1 timeout 10 "$arc" t "$odd"
  grep -q "cannot open" "$work/err" || { echo "FAIL: message for $odd as the archive"; failures=$((failures + 1)); }
  check "pack $odd" 1 timeout 10 "$arc" a "$work/odd.rar" "$odd"
  grep -q "not a regular file" "$work/err" || { echo "FAIL: message for packing $odd"; failures=$((failures + 1)); }
done
check "usage" 2 "$arc" l
check "unknown command" 2 "$arc" z "$fixtures/zxtune_test_v2.rar"
check "option without value" 2 "$arc" t "$fixtures/zxtune_test_v2.rar" -p
exit $((failures > 0))
