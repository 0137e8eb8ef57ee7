# shellcheck shell=bash
# Tutorial voice lines, 22.05 kHz, one per entry of each locale's tutorial table, so the voice
# always says what the bubble shows. Sourced by tools/make_audio.

# espeak-ng voice and delivery per locale: a calm, low male voice, at an even pace.
voice_for() {
  case "$1" in
    en) VOICE_ARGS=(-v en-us+m3 -s 165 -p 38 -g 1) LANGUAGE_NAME=English ;;
    vi) VOICE_ARGS=(-v vi+m3 -s 158 -p 40 -g 1) LANGUAGE_NAME=Vietnamese ;;
    *) return 1 ;;
  esac
}

# read_table FILE: reads a flat string table (a JSON object with one "key": "text" entry per
# line) into TABLE_KEYS and TABLE_TEXTS. Anything else is refused with the file and line, since
# a half-read table would give voice lines that say the wrong thing.
read_table() {
  local file=$1 line n=0 state=start
  local entry='^[[:space:]]*"([A-Za-z0-9_]+)"[[:space:]]*:[[:space:]]*"(([^"\\]|\\.)*)"[[:space:]]*(,?)[[:space:]]*$'
  local comma="," last=0
  TABLE_KEYS=(); TABLE_TEXTS=()
  [ -f "$file" ] || die "$file: missing (the voice lines are spoken from it)"
  while IFS= read -r line || [ -n "$line" ]; do
    n=$((n + 1))
    line=${line%$'\r'}
    [[ $line =~ ^[[:space:]]*$ ]] && continue
    case $state in
      start)
        [[ $line =~ ^[[:space:]]*\{[[:space:]]*$ ]] || die "$file:$n: expected the opening {"
        state=entries ;;
      entries)
        if [[ $line =~ ^[[:space:]]*\}[[:space:]]*$ ]]; then
          [ "$comma" = "" ] || [ ${#TABLE_KEYS[@]} -eq 0 ] || die "$file:$last: comma after the last entry"
          state=closed; continue
        fi
        [ "$comma" = "," ] || die "$file:$last: missing comma after the entry"
        [[ $line =~ $entry ]] || die "$file:$n: expected one \"key\": \"text\" entry per line"
        local key=${BASH_REMATCH[1]} raw=${BASH_REMATCH[2]}
        comma=${BASH_REMATCH[4]} last=$n
        local probe=${raw//\\\\/}
        probe=${probe//\\\"/}
        probe=${probe//\\\//}
        [[ $probe == *\\* ]] && die "$file:$n: only \\\", \\\\ and \\/ escapes are supported in \"$key\""
        [[ $raw == *$'\x1f'* ]] && die "$file:$n: control character in \"$key\""
        local k
        for k in "${TABLE_KEYS[@]}"; do
          [ "$k" != "$key" ] || die "$file:$n: \"$key\" appears twice"
        done
        local text=$raw
        text=${text//\\\\/$'\x01'}
        text=${text//\\\"/\"}
        text=${text//\\\//\/}
        text=${text//$'\x01'/\\}
        [ -n "$text" ] || die "$file:$n: \"$key\" is empty"
        TABLE_KEYS+=("$key"); TABLE_TEXTS+=("$text") ;;
      closed) die "$file:$n: text after the closing }" ;;
    esac
  done < "$file"
  [ "$state" = closed ] || die "$file: ends before the closing }"
}

# speak TEXT OUT: one line through espeak-ng, then a narrow band, gentle compression and a small
# room, so the voice sounds like a thought in a concrete place rather than a dry synthesiser.
speak() {
  printf '%s' "$1" | espeak-ng -b 1 "${VOICE_ARGS[@]}" --stdin --stdout \
    | "${SOX[@]}" -t wav - "${F32[@]}" "$(t voice_dry)" rate "$RATE"
  fx voice voice_dry highpass 120 lowpass 6000 equalizer 2600 1.2q 3 \
    compand 0.01,0.2 6:-70,-70,-40,-24,0,-6 -2 -90 0.01 \
    pad 0.08 0.35 reverb 22 55 35 10
  finish voice "$2" -1 once 0.15
}

make_voice() {
  use_rate 22050
  local locales=$1 table lang first="" first_keys=""
  # The game ships in these two; any other locale with a tutorial table is voiced as well.
  for lang in en vi; do
    [ -f "$locales/$lang/tutorial.json" ] || die "$locales/$lang/tutorial.json: missing (the voice lines are spoken from it)"
  done
  local tables=("$locales"/*/tutorial.json)
  for table in "${tables[@]}"; do
    lang=$(basename "$(dirname "$table")")
    voice_for "$lang" || die "$table: no espeak-ng voice chosen for locale $lang (see tools/audio/voice.sh)"
    espeak-ng --voices="${VOICE_ARGS[1]%%+*}" | tail -n +2 | grep -q . \
      || die "espeak-ng has no ${VOICE_ARGS[1]%%+*} voice; run scripts/setup"
    read_table "$table"
    local i keys=()
    for ((i = 0; i < ${#TABLE_KEYS[@]}; i++)); do
      local key=${TABLE_KEYS[$i]} text=${TABLE_TEXTS[$i]}
      [[ $key =~ ^Tut_([0-9]+)_([0-9]+)$ ]] || continue
      local chapter=${BASH_REMATCH[1]} bubble=${BASH_REMATCH[2]}
      local out="voice/$lang/tutorial_${chapter}_${bubble}.wav"
      speak "$text" "$out"
      register "$out" false "Tutorial bubble $bubble of chapter $chapter, spoken in $LANGUAGE_NAME." \
        "" DataTut.audioTut "$key" "$lang" "$text"
      keys+=("$key")
    done
    [ ${#keys[@]} -gt 0 ] || die "$table: no Tut_<chapter>_<bubble> entries"
    make_spoken_lines "$locales/$lang/voice.json" "$lang"
    # Every locale must voice the same bubbles, or a bubble would fall silent in one language.
    local sorted; sorted=$(printf '%s\n' "${keys[@]}" | sort | tr '\n' ' ')
    if [ -z "$first" ]; then
      first=$table first_keys=$sorted
    elif [ "$sorted" != "$first_keys" ]; then
      die "$table: its Tut_ entries differ from those of $first"
    fi
  done
}

# The doctors' spoken lines of chapter 2, from the locale's voice table: entry Voice_<Name> gives
# voice/<locale>/<name in snake case>.wav (Voice_DoctorIntro -> doctor_intro.wav), for the field
# named in spoken_field.
spoken_field() {
  case "$1" in
    Voice_DoctorIntro) FIELD=IntroGame2.audioDoctor ;;
    Voice_DoctorSyringes) FIELD=DoctorMission.audioTut ;;
    Voice_DoctorFindJester) FIELD=DoctorMission.audioFindJester ;;
    *) return 1 ;;
  esac
}

make_spoken_lines() {
  local table=$1 lang=$2 i
  read_table "$table"
  [ ${#TABLE_KEYS[@]} -gt 0 ] || die "$table: no entries"
  for ((i = 0; i < ${#TABLE_KEYS[@]}; i++)); do
    local key=${TABLE_KEYS[$i]} text=${TABLE_TEXTS[$i]}
    [[ $key =~ ^Voice_([A-Za-z0-9]+)$ ]] || die "$table: \"$key\" is not a Voice_<Name> entry"
    spoken_field "$key" || die "$table: no field chosen for \"$key\" (see spoken_field in tools/audio/voice.sh)"
    local name; name=$(printf '%s' "${BASH_REMATCH[1]}" | sed -E 's/([a-z0-9])([A-Z])/\1_\2/g' | tr 'A-Z' 'a-z')
    local out="voice/$lang/$name.wav"
    speak "$text" "$out"
    register "$out" false "Chapter 2's spoken line $key, in $LANGUAGE_NAME." "" "$FIELD" "$key" "$lang" "$text"
  done
}
