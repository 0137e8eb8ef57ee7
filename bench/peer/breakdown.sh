#!/usr/bin/env bash
# Frame time of the peer scene, whole and with each part's count set to 0 in turn; a part's cost is
# the difference. Median of RUNS runs (default 5). Usage: bench/peer/breakdown.sh [binary] [extra args]
set -euo pipefail
bin=${1:-build/release/bench/bench_peer_scene}
shift || true
runs=${RUNS:-5}

ms_per_frame() {
    local times=()
    for ((r = 0; r < runs; r++)); do
        times+=("$("$bin" "$@" | awk -F'[ =]' '/^frames=/ { printf "%.4f", $4 * 1000 / $2 }')")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

full=$(ms_per_frame "$@")
printf '%-28s %8s ms/frame\n' "whole scene" "$full"
for part in "n_scripted=0 patrollers" "n_timers=0 timers" "n_rays=0 rays" \
            "n_triggers=0 n_triggers_on_path=0 triggers" "n_agents=0 agents" "n_rigid=0 rigid"; do
    name=${part##* }
    keys=${part% *}
    # shellcheck disable=SC2086
    without=$(ms_per_frame "$@" $(printf -- '--%s ' $keys))
    printf '%-28s %8s ms/frame without, %8s ms/frame its cost\n' "$name" "$without" \
        "$(awk -v a="$full" -v b="$without" 'BEGIN { printf "%.4f", a - b }')"
done
base=$(ms_per_frame "$@" --n_scripted=0 --n_timers=0 --n_rays=0 --n_triggers=0 --n_triggers_on_path=0 \
    --n_agents=0 --n_rigid=0)
printf '%-28s %8s ms/frame\n' "level and player only" "$base"
