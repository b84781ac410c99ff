# Sourced by the benchmark scripts: runs one Google Benchmark program with repetitions and keeps
# the medians of its report, so each script only says what to print.
#   run_medians PROGRAM [benchmark arguments]   fills median[NAME] (ms) and counter[NAME#KEY]
#   median_of NAME / counter_of NAME KEY       that benchmark, else the first whose name starts so
# TARVONEL_BENCH_REPETITIONS (default 5, at least 2: a median needs two).

declare -A median=()
declare -A counter=()

run_medians() {
    local program=$1
    shift
    if [[ ! -x "$program" ]]; then
        echo "$(basename "$0"): no benchmark program at $program (build it first)" >&2
        return 1
    fi
    local report messages repetitions=${TARVONEL_BENCH_REPETITIONS:-5}
    ((repetitions >= 2)) || repetitions=2
    report=$(mktemp --suffix=.json)
    messages=$(mktemp)
    if ! "$program" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
        --benchmark_out="$report" --benchmark_out_format=json "$@" >/dev/null 2>"$messages"; then
        cat "$messages" >&2
        rm -f "$report" "$messages"
        return 1
    fi
    local key value
    # The JSON report holds one field a line; times come in the unit each benchmark chose.
    while read -r key value; do
        if [[ $key == *"#"* ]]; then counter[$key]=$value; else median[$key]=$value; fi
    done < <(awk '
        /"name":/ {
            name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name); sub(/\/real_time.*$/, "", name)
            inMedian = 0; unit = ""
        }
        /"aggregate_name":/ { inMedian = ($0 ~ /"median"/) }
        !inMedian { next }
        /"real_time":/ { time = $2; sub(/,$/, "", time) }
        /"time_unit":/ {
            unit = $2; gsub(/[",]/, "", unit)
            printf "%s %.9f\n", name, time * (unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1)
        }
        unit != "" && /^ *"[A-Za-z_]+": -?[0-9]/ {
            key = $1; gsub(/[":]/, "", key); value = $2; sub(/,$/, "", value); print name "#" key, value
        }
    ' "$report")
    rm -f "$report" "$messages"
}

median_of() {
    if [[ -n "${median[$1]+set}" ]]; then
        echo "${median[$1]}"
        return 0
    fi
    local name
    for name in "${!median[@]}"; do
        if [[ $name == "$1"* ]]; then
            echo "${median[$name]}"
            return 0
        fi
    done
    echo "$(basename "$0"): no median for $1 in the report" >&2
    return 1
}

counter_of() {
    if [[ -n "${counter[$1#$2]+set}" ]]; then
        echo "${counter[$1#$2]}"
        return 0
    fi
    local key
    for key in "${!counter[@]}"; do
        if [[ $key == "$1"*"#$2" ]]; then
            echo "${counter[$key]}"
            return 0
        fi
    done
    echo "$(basename "$0"): no counter $2 for $1 in the report" >&2
    return 1
}

# ratio A B: A / B with two decimals
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
