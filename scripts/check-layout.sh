#!/usr/bin/env bash
# The arrows of the source tree run one way: shell -> tools -> app -> ui -> platform. Lists every include that
# runs against them and fails when there is one:
#   src/platform/ includes only platform/ (and res/)
#   src/ui/       includes only ui/, platform/ (and res/)
#   src/app/      includes only app/, ui/, platform/ (and res/)
#   a tool        includes only its own folder, app/, ui/, platform/ (and res/)
#   src/shell/ and src/console/ (the two fronts over the tools) include anything
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
tools="uninstaller junkfiles registrycleaner startup tweaks net privacy duplicates sysinfo"
status=0
check() { # folder, allowed include prefixes...
    local folder=$1
    shift
    local allowed="res"
    for prefix in "$@"; do allowed="$allowed|$prefix"; done
    [ -d "$src/$folder" ] || return 0
    local bad
    bad=$(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -r "$src/$folder" --include='*.cpp' --include='*.h' |
          grep -vE "#[[:space:]]*include[[:space:]]*\"($allowed)/" || true)
    if [ -n "$bad" ]; then
        echo "Includes against the layout in src/$folder:"
        echo "${bad//$src\//src/}"
        status=1
    fi
}
check platform platform
check ui ui platform
check app app ui platform
for tool in $tools; do check "$tool" "$tool" app ui platform; done
# Every folder of src/ is known: a new tool is added to the list above.
for dir in "$src"/*/; do
    name=$(basename "$dir")
    case " shell console app ui platform $tools " in
        *" $name "*) ;;
        *) echo "src/$name is not a known folder of the layout"; status=1 ;;
    esac
done
[ $status -eq 0 ] && echo "layout: every include runs shell -> tools -> app -> ui -> platform"
exit $status
