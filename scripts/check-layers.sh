#!/usr/bin/env bash
# Fails when a library file includes a header of a layer above its own, or a
# public header includes an internal one. The layers, bottom up:
#
#   platform  the portability layer (runtime classes, collections, windows)
#   geometry  the planar kernel, its tolerances, the plain values it computes with
#   model     entities, candidate buffer, result, analysis lines, the tool base
#   tracking  tracking points and the trace buffer
#   tools     the snap tools, their table and tool sets, the shared searches
#   manager   the snap manager, the tip window, the module
#
# Hosts (apps/, examples/) sit above them all and see the public headers only.
# A file under src/<layer>/ belongs to that layer; public headers keep their
# installed paths, so their layers are listed below.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform geometry model tracking tools manager)

rank_of_layer() {
    local i
    for i in "${!layers[@]}"; do
        if [ "${layers[$i]}" = "$1" ]; then
            echo "$i"
            return
        fi
    done
    echo -1
}

# The layer of a file of the library, or nothing for a file of no layer.
layer_of() {
    case "$1" in
        include/ZemSnapMng/export.h | include/ZemSnapMng/compat.h | include/ZemSnapMng/platform/*) echo platform ;;
        include/ZemSnapMng/core/ZemTypes.h | include/ZemSnapMng/geometry/*) echo geometry ;;
        include/ZemSnapMng/core/ZemSnapManager.h | include/ZemSnapMng/core/ZemSnapTipCtrl.h | \
            include/ZemSnapMng/core/ZemSnapMngApp.h | include/ZemSnapMng/ZemSnapMng.h) echo manager ;;
        include/ZemSnapMng/core/* | include/ZemSnapMng/tracking/ZemAnalyzeLine.h | \
            include/ZemSnapMng/tools/ZemBaseSnapTool.h | include/ZemSnapMng/tools/ZemCurveSnapTool.h) echo model ;;
        include/ZemSnapMng/tracking/*) echo tracking ;;
        include/ZemSnapMng/tools/*) echo tools ;;
        src/*/*)
            local folder=${1#src/}
            echo "${folder%%/*}"
            ;;
    esac
}

failures=0
fail() {
    echo "check-layers: $*" >&2
    failures=$((failures + 1))
}

mapfile -t files < <(git ls-files 'include/*.h' 'src/*.h' 'src/*.cpp')
for file in "${files[@]}"; do
    layer=$(layer_of "$file")
    rank=$(rank_of_layer "$layer")
    if [ "$rank" -lt 0 ]; then
        fail "$file: in no layer (src/ holds ${layers[*]})"
        continue
    fi
    while IFS= read -r line; do
        number=${line%%:*}
        target=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
        if [ -f "include/$target" ]; then
            resolved="include/$target"
        elif [ -f "src/$target" ]; then
            resolved="src/$target"
        else
            case "$target" in
                ZemSnapMng/* | platform/* | geometry/* | model/* | tracking/* | tools/* | manager/*)
                    fail "$file:$number: includes $target, which is no file of the library" ;;
            esac
            continue  # a standard or system header
        fi
        if [[ "$file" == include/* && "$resolved" == src/* ]]; then
            fail "$file:$number: a public header includes the internal $target"
            continue
        fi
        target_layer=$(layer_of "$resolved")
        if [ "$(rank_of_layer "$target_layer")" -gt "$rank" ]; then
            fail "$file:$number: $layer includes $target of the $target_layer layer above it"
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
done

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures include(s) point the wrong way" >&2
    exit 1
fi
echo "layer check: ${#files[@]} files, every include points down or across"
