# shellcheck shell=bash
# Checks of the finished set and the manifest writer. Sourced by tools/make_audio.

# The sound cues in TypeSound order; the index is the cue's value.
TYPE_SOUNDS=(BgMusic1 BgMusic2 DoorReady DoorOpen PickItem KinhTuongVo CuaSat1 CuaSat2 TauHu
  PigIdle ClickUI Win Lose ClickColor ClickLight TuDap)

MAX_TOTAL_BYTES=$((15 * 1024 * 1024))

stat_of() { sox "$1" -n stat 2>&1 | awk -v k="$2" 'index($0, k) == 1 { print $NF }'; }

# check_file FILE LOOP: format, length and level of one finished file; a file that breaks a
# limit stops the run with its name, before anything in content/audio/ is replaced.
check_file() {
  local rel=$1 loop=$2 path="$AUDIO_DIR/$1"
  [ -f "$path" ] || die "$rel: registered but not written"
  local rate min max
  case "$rel" in
    music/*) rate=22050 min=20 max=40 ;;
    voice/*) rate=22050 min=0.5 max=8 ;;
    sfx/*)
      rate=44100
      if [ "$loop" = true ]; then min=0.25 max=4; else min=0.05 max=2; fi ;;
    *) die "$rel: outside the sfx, music and voice folders" ;;
  esac
  [ "$(soxi -c "$path")" = 1 ] || die "$rel: not mono"
  if [ "$(soxi -b "$path")" != 16 ] || [ "$(soxi -e "$path")" != "Signed Integer PCM" ]; then
    die "$rel: not 16-bit PCM"
  fi
  [ "$(soxi -r "$path")" = "$rate" ] || die "$rel: $(soxi -r "$path") Hz, expected $rate Hz"
  local dur; dur=$(soxi -D "$path")
  awk -v d="$dur" -v lo="$min" -v hi="$max" 'BEGIN { exit !(d >= lo && d <= hi + 0.0005) }' \
    || die "$rel: lasts $dur s, outside $min..$max s"
  # Silence check: a broken chain tends to give a file of zeros or of faint noise.
  local peak rms
  peak=$(awk -v a="$(stat_of "$path" 'Maximum amplitude')" -v b="$(stat_of "$path" 'Minimum amplitude')" \
    'BEGIN { b = -b; print (a > b ? a : b) }')
  rms=$(stat_of "$path" 'RMS     amplitude')
  awk -v p="$peak" -v r="$rms" 'BEGIN { exit !(p >= 0.1 && r >= 0.003) }' \
    || die "$rel: too quiet (peak $peak, RMS $rms): is it silent?"
  [ "$loop" = true ] && check_seam "$rel"
  return 0
}

# check_seam FILE: the jump from the last sample back to the first must be no bigger than the
# biggest step inside the file, or the loop clicks each time it wraps. A quarter of slack allows
# for synth's oscillators, which drift by a fraction of a sample over a long loop.
check_seam() {
  local rel=$1 path="$AUDIO_DIR/$1"
  "${SOX[@]}" "$path" "$WORK/.seam_tail.wav" trim -64s
  "${SOX[@]}" "$path" "$WORK/.seam_head.wav" trim 0 64s
  local inside across
  inside=$(stat_of "$path" 'Maximum delta')
  across=$(sox "$WORK/.seam_tail.wav" "$WORK/.seam_head.wav" -n stat 2>&1 \
    | awk 'index($0, "Maximum delta") == 1 { print $NF }')
  awk -v a="$across" -v i="$inside" 'BEGIN { exit !(a <= i * 1.25 + 0.0001) }' \
    || die "$rel: the loop clicks where it wraps (step $across, largest inside $inside)"
}

check_all() {
  local entry rel loop fields
  declare -A seen=() cues=()
  for entry in "${MANIFEST[@]}"; do
    IFS=$'\x1f' read -r -a fields <<<"$entry"
    rel=${fields[0]} loop=${fields[1]}
    [ -z "${seen[$rel]:-}" ] || die "$rel: registered twice"
    seen[$rel]=1
    if [ -n "${fields[3]:-}" ]; then
      [ -z "${cues[${fields[3]}]:-}" ] || die "cue ${fields[3]} served by both ${cues[${fields[3]}]} and $rel"
      cues[${fields[3]}]=$rel
    fi
    check_file "$rel" "$loop"
  done
  local name
  for name in "${TYPE_SOUNDS[@]}"; do
    [ -n "${cues[$name]:-}" ] || die "no sound serves the cue $name"
  done
  while IFS= read -r rel; do
    [ -n "${seen[$rel]:-}" ] || die "$rel: written but not registered in the manifest"
  done < <(cd "$AUDIO_DIR" && find . -name '*.wav' | sed 's|^\./||' | sort)
  local total
  total=$(find "$AUDIO_DIR" -name '*.wav' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  [ "$total" -le "$MAX_TOTAL_BYTES" ] || die "the sounds take $total bytes, over the $MAX_TOTAL_BYTES budget"
}

json_string() {
  local s=$1
  s=${s//\\/\\\\}
  s=${s//\"/\\\"}
  printf '"%s"' "$s"
}

cue_value() {
  local i
  for i in "${!TYPE_SOUNDS[@]}"; do
    [ "${TYPE_SOUNDS[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  die "unknown cue $1"
}

# write_manifest OUT: sounds.json, one object per file, in the order they were made.
write_manifest() {
  local out=$1 entry fields n=0
  {
    echo '{'
    echo '  "generatedBy": "tools/make_audio",'
    echo '  "sounds": ['
    for entry in "${MANIFEST[@]}"; do
      IFS=$'\x1f' read -r -a fields <<<"$entry"
      local rel=${fields[0]} loop=${fields[1]} desc=${fields[2]} cue=${fields[3]:-} field=${fields[4]:-}
      local key=${fields[5]:-} locale=${fields[6]:-} text=${fields[7]:-}
      local kind=${rel%%/*}
      local seconds; seconds=$(awk -v d="$(soxi -D "$AUDIO_DIR/$rel")" 'BEGIN { printf "%.3f", d }')
      n=$((n + 1))
      printf '    {\n'
      printf '      "file": %s,\n' "$(json_string "$rel")"
      printf '      "kind": %s,\n' "$(json_string "$kind")"
      printf '      "description": %s,\n' "$(json_string "$desc")"
      [ -n "$cue" ] && printf '      "cue": %s,\n      "cueValue": %s,\n' "$(json_string "$cue")" "$(cue_value "$cue")"
      [ -n "$field" ] && printf '      "field": %s,\n' "$(json_string "$field")"
      if [ -n "$key" ]; then
        printf '      "key": %s,\n' "$(json_string "$key")"
        printf '      "locale": %s,\n' "$(json_string "$locale")"
        printf '      "text": %s,\n' "$(json_string "$text")"
      fi
      printf '      "loop": %s,\n' "$loop"
      printf '      "seconds": %s\n' "$seconds"
      if [ "$n" -lt "${#MANIFEST[@]}" ]; then printf '    },\n'; else printf '    }\n'; fi
    done
    echo '  ]'
    echo '}'
  } > "$out"
}
