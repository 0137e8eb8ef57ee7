# shellcheck shell=bash
# Music loops, 22.05 kHz. Each is built as one period of layers and passed through `loopify`,
# so the last sample runs straight on into the first. Steady tones use frequencies with a whole
# number of cycles per period and are filtered only inside `loopify` (a filter started cold on
# one period leaves a step where the period repeats); everything else is enveloped to silence
# inside the period.
# Sourced by tools/make_audio.

# note_hz NAME [CENTS]: frequency of a note such as A4, C#3 or Bb2, optionally detuned.
note_hz() {
  awk -v n="$1" -v c="${2:-0}" 'BEGIN {
    split("C D E F G A B", names, " "); split("0 2 4 5 7 9 11", steps, " ")
    for (i = 1; i <= 7; i++) if (substr(n, 1, 1) == names[i]) s = steps[i]
    rest = substr(n, 2)
    if (substr(rest, 1, 1) == "#") { s++; rest = substr(rest, 2) }
    else if (substr(rest, 1, 1) == "b") { s--; rest = substr(rest, 2) }
    midi = (rest + 1) * 12 + s
    printf "%.4f", 440 * 2 ^ ((midi - 69) / 12 + c / 1200)
  }'
}

# Piano note of an old upright, cached per pitch: a felt hammer into two slightly mistuned strings
# whose partials stretch upwards and die faster the higher they are.
piano_note() {
  local name=$1 hz=$2
  [ -f "$(t "$name")" ] && return 0
  noise .pn_hammer 0.004 57 lowpass 2800
  local k args=() t1
  t1=$(awk -v f="$hz" 'BEGIN { v = 3.2 - log(f / 110) / log(2) * 0.55; printf "%.3f", (v < 1.2 ? 1.2 : v) }')
  for k in 1 2 3 4 5 6 7; do
    local fk tk gk
    fk=$(calc "$hz * $k * sqrt(1 + 0.0004 * $k * $k)")
    awk -v f="$fk" -v r="$RATE" 'BEGIN { exit !(f < r * 0.45) }' || break
    tk=$(calc "$t1 / ($k ^ 0.7)")
    gk=$(calc "1 / ($k ^ 0.9)")
    args+=("$fk" "$tk" "$gk" "$(calc "$fk * 1.0011")" "$tk" "$(calc "$gk * 0.8")")
  done
  modes .pn_strings .pn_hammer "$(calc "$t1 + 0.2")" "${args[@]}"
  fx .pn_thump .pn_hammer pad 0 0.05 lowpass 300
  mix "$name" .pn_strings 1 .pn_thump 0.6
}

# Music-box tine, cached per pitch: a bright fundamental with a high, quickly fading overtone.
box_note() {
  local name=$1 hz=$2
  [ -f "$(t "$name")" ] && return 0
  noise .bx_pick 0.001 58
  modes "$name" .bx_pick 1.8 "$hz" 1.6 1 "$(calc "$hz * 2")" 0.6 0.15 "$(calc "$hz * 5.4")" 0.25 0.35
}

# swell NAME LENGTH WAVE HZ [HZ]...: a chord that breathes in and out over LENGTH seconds, each
# note doubled a fraction of a hertz apart so it slowly beats.
swell() {
  local name=$1 len=$2 wave=$3; shift 3
  local parts=() i=0 hz
  for hz in "$@"; do
    tone ".sw_$i" "$len" "$wave" "$hz"
    tone ".sw_${i}d" "$len" "$wave" "$(calc "$hz + 0.31")"
    parts+=(".sw_$i" 1 ".sw_${i}d" 0.8); i=$((i + 1))
  done
  mix "$name" "${parts[@]}"
  fx "$name" "$name" lowpass 800 fade q "$(calc "$len * 0.4")" "$len" "$(calc "$len * 0.5")"
  rm -f "$WORK"/.sw_*.wav
}

# A metal groan far off in the building: a struck beam, low and long.
far_clank() {
  strike .fc_exc 0.005 "$2"
  modes "$1" .fc_exc 4  "$3" 3 1  "$(calc "$3 * 2.32")" 2.4 0.7  "$(calc "$3 * 4.25")" 1.8 0.5 \
    "$(calc "$3 * 6.63")" 1.2 0.3
  fx "$1" "$1" lowpass 1500
}

music_chapter1() {
  # D minor, 32 s. A low drone beating once every 16 s, vent air, slow dissonant swells and
  # a beam groaning somewhere in the dark.
  local T=32
  tone d1 $T sine 73.4375
  tone d2 $T sine 73.5
  tone grit_raw $T sawtooth 73.4375
  loopify grit grit_raw $T lowpass 170
  tone fifth $T sine 110
  mix drone d1 0.3 d2 0.25 grit 0.25 fifth 0.08
  swell sw1 9 sawtooth 174.61 220
  swell sw2 10 sawtooth 116.54 164.81
  swell sw3 9 sawtooth 138.59 220
  swell sw4 9 sawtooth 146.83 174.61
  tone whistle 7 sine 1174.66 tremolo 5 8 fade q 3 7 3.5
  far_clank clank1 2 61
  far_clank clank2 3 87
  pattern ch1 $T 10 drone 0 1 sw1 5 0.5 sw2 13 0.5 sw3 21 0.45 sw4 27.5 0.45 whistle 9 0.03 \
    clank1 4.2 0.3 clank2 17.8 0.25 clank1 26.1 0.2
  loopify ch1 ch1 $T reverb 80 50 100
  noise air_raw $T 1
  loopify air air_raw $T bandpass 360 0.6q lowpass 900 tremolo 0.0625 50
  mix music ch1 1 air 0.5
  finish music music/chapter1_ambient_loop.wav -15 loop
  register music/chapter1_ambient_loop.wav true \
    "Dark ambient drone for the main menu and chapter 1; 32-second loop." BgMusic1
}

music_chapter2() {
  # C-sharp minor, 30 s: the lab. Mains hum, a slow heartbeat under glassy beating tones and
  # the air handling. 50 Hz and its harmonics make whole cycles in 30 s.
  local T=30
  tone hum1 $T sine 50
  tone hum2_raw $T sawtooth 100
  loopify hum2 hum2_raw $T bandpass 2500 4q
  tone low_raw $T sawtooth 69.3
  loopify low low_raw $T lowpass 240
  tone sub $T sine 34.6333
  mix bed hum1 0.12 hum2 0.03 low 0.35 sub 0.35
  tone lub_t 0.16 sine 58:40 fade t 0 0.16 0.15
  fx lub lub_t lowpass 220
  local beats=() b
  for ((b = 0; b < 20; b++)); do
    beats+=(lub "$(calc "$b * 1.5")" 0.7 lub "$(calc "$b * 1.5 + 0.28")" 0.45)
  done
  swell g1 8 sine 554.37 659.26
  swell g2 9 sine 415.3 587.33
  swell g3 8 sine 493.88 622.25
  swell g4 7 sine 830.61
  pattern ch2 $T 10 bed 0 1 "${beats[@]}" g1 1.5 0.16 g2 9 0.16 g3 17 0.15 g4 24 0.1
  loopify ch2 ch2 $T reverb 60 60 80
  noise hvac_raw $T 2
  loopify hvac hvac_raw $T bandpass 1700 0.5q lowpass 4000
  noise rumble_raw $T 3
  loopify rumble rumble_raw $T lowpass 120 lowpass 120
  mix music ch2 1 hvac 0.05 rumble 1.2
  finish music music/chapter2_ambient_loop.wav -14 loop
  register music/chapter2_ambient_loop.wav true \
    "Cold lab ambience for chapter 2: mains hum, a slow heartbeat, glassy tones; 30-second loop." BgMusic2
}

music_jester_room() {
  # A minor waltz on a music box, 0.5 s a beat, 16 bars of 3 beats = 24 s, over a ticking clock
  # and a low drone. Some tines are a little flat, as on a box that has been dropped.
  local T=24
  local tune=(
    E5 - C5  B4 - A4  G#4 A4 B4  E4 - -
    E5 - D#5 E5 - C5  B4 - G#4  A4 - -
    C5 - B4  A#4 - A4 G#4 - F4  E4 - -
    F4 - E4  D#4 - E4 B3 - G#4  A4 - -
  )
  local events=() i n
  for ((i = 0; i < ${#tune[@]}; i++)); do
    n=${tune[$i]}
    [ "$n" = - ] && continue
    local cents=0
    case "$n" in C5|G#4|F4) cents=-22 ;; D#5|A#4) cents=-14 ;; esac
    box_note "box_$n" "$(note_hz "$n" "$cents")"
    events+=("box_$n" "$(calc "$i * 0.5")" 0.5)
  done
  local bass=(A2 E2 E2 E2 A2 A2 E2 A2 D2 D2 E2 E2 D2 B1 E2 A2) b
  for ((b = 0; b < 16; b++)); do
    tone "bass_${bass[$b]}" 1.4 pluck "${bass[$b]}" lowpass 900 fade t 0 1.4 1.2
    events+=("bass_${bass[$b]}" "$(calc "$b * 1.5")" 0.5)
  done
  strike tick_exc 0.001 4
  modes tick tick_exc 0.08 3100 0.03 1 5200 0.02 0.4
  modes tock tick_exc 0.08 2300 0.04 1 4100 0.02 0.4
  local k
  for ((k = 0; k < 48; k++)); do
    if ((k % 2 == 0)); then events+=(tick "$(calc "$k * 0.5")" 0.12)
    else events+=(tock "$(calc "$k * 0.5")" 0.1); fi
  done
  noise rise_raw 1.5 5 highpass 3000
  fx rise rise_raw reverse fade l 0 1.5 1.5 reverse
  tone drone_raw $T sawtooth 55
  loopify drone drone_raw $T lowpass 160
  pattern room $T 3 drone 0 0.45 "${events[@]}" rise 4.5 0.2 rise 16.5 0.2
  loopify room room $T reverb 55 50 70
  finish room music/jester_room_loop.wav -12 loop
  register music/jester_room_loop.wav true \
    "Tense music-box waltz over a ticking clock for the jester's room after its intro; 24-second loop." \
    "" IntroRoomJester.musicBgRoom1
}

music_jester_piano() {
  # The piano in the jester's room: a slow D minor waltz, 2 s a bar, 10 bars = 20 s, on an old
  # upright whose notes are each a little out of tune.
  local T=20 beat=0.6667
  # bar: melody note per beat ("-" holds), then the bass note and the chord of beats 2 and 3.
  local bars=(
    "A4 - -  D3 F3 A3"
    "F4 - E4  D3 F3 A3"
    "D4 - F4  G2 Bb3 D4"
    "E4 - -  A2 C#3 G3"
    "A4 - C5  D3 F3 A3"
    "Bb4 - A4  Bb2 D3 F3"
    "G4 - E4  G2 Bb3 D4"
    "C#4 - -  A2 C#3 E3"
    "D4 - F4  D3 F3 A3"
    "D4 - -  D3 F3 A3"
  )
  local events=() b
  for ((b = 0; b < 10; b++)); do
    # shellcheck disable=SC2086
    set -- ${bars[$b]}
    local bar_start; bar_start=$(calc "$b * 3 * $beat")
    local j
    for j in 0 1 2; do
      local m=${*:$((j + 1)):1}
      [ "$m" = - ] && continue
      events+=("$(piano_for "$m")" "$(calc "$bar_start + $j * $beat")" 0.55)
    done
    events+=("$(piano_for "$4")" "$bar_start" 0.45)
    events+=("$(piano_for "$5")" "$(calc "$bar_start + $beat")" 0.22)
    events+=("$(piano_for "$6")" "$(calc "$bar_start + $beat + 0.012")" 0.2)
    events+=("$(piano_for "$5")" "$(calc "$bar_start + 2 * $beat")" 0.18)
    events+=("$(piano_for "$6")" "$(calc "$bar_start + 2 * $beat + 0.012")" 0.16)
  done
  pattern piano $T 4 "${events[@]}"
  loopify piano piano $T lowpass 5000 reverb 45 60 50
  finish piano music/jester_piano_loop.wav -12 loop
  register music/jester_piano_loop.wav true \
    "A slow D minor waltz on an out-of-tune upright, heard in the jester's room before its intro; 20-second loop." \
    "" IntroRoomJester.pianoJester
}

# piano_for NOTE: renders NOTE (cached) with its own fixed mistuning and prints the layer name.
piano_for() {
  local n=$1 sum=0 i
  for ((i = 0; i < ${#n}; i++)); do sum=$((sum * 31 + $(printf '%d' "'${n:$i:1}"))); done
  local cents=$(( sum % 25 - 12 ))
  piano_note "piano_${n/\#/s}" "$(note_hz "$n" "$cents")" >&2
  printf 'piano_%s' "${n/\#/s}"
}

make_music() {
  use_rate 22050
  music_chapter1
  music_chapter2
  music_jester_room
  music_jester_piano
}
