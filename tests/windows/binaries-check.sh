#!/usr/bin/env bash
# The shipped Windows binaries stand alone and say what they are: no MinGW runtime
# DLL among their imports (the runtime is linked in statically), and a version
# resource with the product's name, maker and version.
#   binaries-check.sh PRODUCT COMPANY VERSION FILE...
set -euo pipefail
product=$1 company=$2 version=$3
shift 3
status=0
for file in "$@"; do
  name=$(basename "$file")
  imports=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\tDLL Name: //p')
  if grep -iE '^(libgcc|libstdc\+\+|libwinpthread|libssp)' <<<"$imports"; then
    echo "binaries-check: $name imports a MinGW runtime DLL (above)" >&2
    status=1
  fi
  # The resource's strings are UTF-16: each key is followed by its value.
  resource=$(strings -el "$file")
  for pair in "ProductName $product" "CompanyName $company" "FileVersion $version" "ProductVersion $version"; do
    if ! grep -A1 -x "${pair%% *}" <<<"$resource" | grep -qx "${pair#* }"; then
      echo "binaries-check: $name has no version resource entry $pair" >&2
      status=1
    fi
  done
  echo "binaries-check: $name imports $(tr '\n' ' ' <<<"$imports")"
done
exit $status
