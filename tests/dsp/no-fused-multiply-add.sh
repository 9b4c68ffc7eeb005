#!/bin/sh
# The shipped binaries hold no fused multiply-add: one would round differently
# from the separate multiply and add every other processor path takes.
#   no-fused-multiply-add.sh OBJDUMP BINARY...
objdump=$1
shift
status=0
for binary in "$@"; do
    # x86-64: vfmadd231ps and the like; aarch64: fmadd, fmsub, fnmadd, fmla, fmls.
    count=$("$objdump" -d --no-show-raw-insn "$binary" |
        grep -cE '[[:space:]](v?fn?m(add|sub)(132|213|231)?[ps][sd]|fn?m(add|sub)|fml[as])[[:space:]]')
    if [ "$count" -ne 0 ]; then
        echo "$binary: $count fused multiply-add instructions" >&2
        status=1
    fi
done
exit $status
