#!/bin/sh
# Builds the converter's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it, seeded with the sample book and
# the novel of ../shared/corpus cut into pieces of about 4 KB (whole lines),
# so that each run stays short and the fuzzer makes many of them.
#
#     tests/qxm/fuzz_convert.sh [seconds]     (default 60)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-60}
out=${FUZZ_OUT:-$root/build/fuzz}
rm -rf "$out/seeds"
mkdir -p "$out/seeds" "$out/corpus"

cp "$root/sample/vaxo-folder/howto-40.qxm" "$out/seeds/"
for f in "$root"/../shared/corpus/*.txt; do
    [ -f "$f" ] && split -C 4096 -d -a 4 "$f" "$out/seeds/$(basename "$f" .txt)-"
done

clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" $(pkg-config --cflags Qt6Core Qt6Gui) \
    "$here/fuzz_convert.cpp" "$root"/src/qxm/qxm*.cpp \
    "$root/src/kits/textops.cpp" "$root/src/kits/folderitem.cpp" \
    $(pkg-config --libs Qt6Core Qt6Gui) -o "$out/fuzz_convert"

cd "$out"
./fuzz_convert -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 corpus seeds
