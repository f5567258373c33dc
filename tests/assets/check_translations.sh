#!/bin/sh
# Every text the sources mark for translation has a German entry that is
# neither missing, empty nor fuzzy: the application's texts (_ "...") in
# po/de.po, the toolkit's (GuiTr "...") in gui/po/de.po.
#
#   check_translations.sh SOURCE_DIR
set -eu
source_dir=${1:?usage: check_translations.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$source_dir"
find src gui support -name '*.cpp' -o -name '*.h' -o -name '*.cpp.in' | LC_ALL=C sort >"$work/files"
[ -s "$work/files" ] || { echo "no sources found under $source_dir" >&2; exit 1; }

status=0
check() {  # KEYWORD CATALOG
  xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword="$1" --files-from="$work/files" \
    --output="$work/$1.pot" --force-po --no-location --omit-header
  count=$(grep -c '^msgid ' "$work/$1.pot" || true)
  # An extraction that finds (almost) nothing means the check itself broke.
  if [ "$count" -lt 3 ]; then
    echo "xgettext found only $count texts for $1" >&2
    status=1
    return
  fi
  if ! msgcmp "$2" "$work/$1.pot" 2>"$work/$1.err"; then
    echo "$2 lacks a German text (missing, empty or fuzzy) for:" >&2
    grep -v 'warning: this message is not used' "$work/$1.err" >&2
    status=1
  fi
}
check _ po/de.po
check GuiTr gui/po/de.po
exit $status
