#!/bin/sh
# Converts the public OKOGU list (code, name, note) into the layout of data/okogu.tsv
# (section, position_code, name, short_name, caption).
#   sh scripts/okogu-from-shared.sh ../shared/data/okogu.tsv > data/okogu.tsv
# Section 2 holds what its title names: the voluntary associations of economic interaction of
# the federal subjects and municipalities (4210021), the public associations (4220000-4220004)
# and the interstate bodies (5xxxxxx); every other position is in section 1. The note of the
# list is the position's short name; there is no caption. Texts are copied unchanged.
set -eu
awk -F'\t' -v OFS='\t' '
NR == 1 { print "section", "position_code", "name", "short_name", "caption"; next }
$0 == "" { next }
{
    section = ($1 ~ /^5/ || $1 == "4210021" || $1 ~ /^4220/) ? 2 : 1
    print section, $1, $2, $3, ""
}' "$1"
