#!/usr/bin/env bash
# The maps of the tree (README.md's, and docs/architecture.md's folder table)
# against the tree itself, and every link between the pages: a folder added,
# moved or removed without its map, or a link to a page that is gone, fails here.
#   check-docs.sh SOURCE_DIR
set -euo pipefail
cd "$1"
failed=0
complain() {
  echo "$*" >&2
  failed=1
}

# The first column's folders of a markdown table: every `name/` in it.
mapped() { sed -n 's/^| \([^|]*\)|.*/\1/p' "$1" | grep -o '`[^`]*/`' | tr -d '`' | sort -u; }

# The source tree's folders, without build output and hidden ones.
folders() { find "$@" -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name 'build*' ! -name out -printf '%P/\n' | sort; }

readme=$(mapped README.md)
for folder in $(folders .); do
  grep -qx "$folder" <<<"$readme" || complain "README.md's map lacks $folder"
done

architecture=$(mapped docs/architecture.md)
# Where each part is its own folder, the table names each; elsewhere the folder itself.
for top in engine plugins formats apps lib cross; do
  for folder in $(cd "$top" && folders .); do
    grep -qx "$top/$folder" <<<"$architecture" || complain "docs/architecture.md's map lacks $top/$folder"
  done
done
for top in tests benchmarks devtools packaging cmake scripts docs; do
  grep -qx "$top/" <<<"$architecture" || complain "docs/architecture.md's map lacks $top/"
done

for folder in $readme $architecture; do
  [ -d "$folder" ] || complain "a map names $folder, which is not a folder"
done

# Links to files of the repository, from README.md and the pages in docs/.
for page in README.md docs/*.md; do
  base=$(dirname "$page")
  for target in $(grep -o '\](\([^)#]*\)' "$page" | sed 's/^](//' | grep -v '^[a-z]*:' || true); do
    [ -e "$base/$target" ] || complain "$page links to $target, which is not there"
  done
done

exit $failed
