# shellcheck shell=bash
# Helpers shared by the sound generators; sourced by tools/make_audio.
#
# Layers are built as named 32-bit float files in $WORK so they can be summed without clipping;
# only `finish` writes the 16-bit file that ships. Every sox call runs with -R, which seeds sox's
# noise and dither generators the same way each time, so a rebuild gives byte-identical files.
#
# Because every call starts from the same seed, two noise layers made by separate calls would be
# the same noise; `noise` cuts its layers from one long bank at different offsets instead.

SOX=(sox -R -V1)
F32=(-e floating-point -b 32 -c 1)
RATE=44100

# use_rate HZ: the sample rate of the layers made from here on.
use_rate() { RATE=$1; }

die() { printf 'make_audio: %s\n' "$*" >&2; exit 1; }

# Path of the intermediate layer NAME.
t() { printf '%s/%s.wav' "$WORK" "$1"; }

# Arithmetic on decimals, printed with 6 places: calc '0.5 * 3'.
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

# Seconds → whole samples at the current rate.
samples() { awk -v s="$1" -v r="$RATE" 'BEGIN { printf "%d", s * r + 0.5 }'; }

# tone NAME SYNTH-ARGS... [EFFECTS...]: a synthesised layer at the current rate.
tone() {
  local name=$1; shift
  "${SOX[@]}" -n -r "$RATE" "${F32[@]}" "$(t "$name")" synth "$@"
}

# noise NAME SECONDS SLOT [EFFECTS...]: white noise cut from the bank at slot SLOT (0..59), so
# layers with different slots are uncorrelated. The bank holds 100 s of noise per rate, enough
# for a 40 s layer from the last slot.
noise() {
  local name=$1 len=$2 slot=$3; shift 3
  local bank; bank="$WORK/noise_bank_$RATE.wav"
  if [ ! -f "$bank" ]; then
    "${SOX[@]}" -n -r "$RATE" "${F32[@]}" "$bank" synth 100 whitenoise
  fi
  (( slot >= 0 && slot < 60 )) || die "noise slot $slot out of range"
  awk -v l="$len" 'BEGIN { exit !(l > 0 && l <= 40) }' || die "noise length $len out of range"
  "${SOX[@]}" "$bank" "$(t "$name")" trim "$slot" "$len" "$@"
}

# fx NAME SRC EFFECTS...: SRC through sox effects into NAME (NAME may equal SRC).
fx() {
  local name=$1 src=$2; shift 2
  local out; out="$WORK/.fx_$$.wav"
  "${SOX[@]}" "$(t "$src")" "${F32[@]}" "$out" "$@"
  mv "$out" "$(t "$name")"
}

# verb NAME SRC LENGTH REVERB-ARGS...: SRC in a room (sox reverb), its tail kept up to LENGTH
# seconds in all.
verb() {
  local name=$1 src=$2 len=$3; shift 3
  fx "$name" "$src" pad 0 "$len" reverb "$@" trim 0 "$len"
}

# mix NAME SRC GAIN [SRC GAIN]...: sum of layers, each scaled by its linear GAIN.
mix() {
  local name=$1; shift
  local args=() n=0
  while [ $# -gt 0 ]; do
    args+=(-v "$2" "$(t "$1")"); shift 2; n=$((n + 1))
  done
  if [ "$n" -eq 1 ]; then
    "${SOX[@]}" "${args[@]}" "${F32[@]}" "$WORK/.mix_$$.wav"
  else
    "${SOX[@]}" -m "${args[@]}" "${F32[@]}" "$WORK/.mix_$$.wav"
  fi
  mv "$WORK/.mix_$$.wav" "$(t "$name")"
}

# place NAME LENGTH [SRC START GAIN]...: a timeline LENGTH seconds long with each SRC starting
# at START seconds; sounds running past the end are cut.
place() {
  local name=$1 len=$2; shift 2
  local args=() i=0
  while [ $# -gt 0 ]; do
    local part="$WORK/.place_$$_$i.wav"
    "${SOX[@]}" "$(t "$1")" "${F32[@]}" "$part" pad "$(samples "$2")s" 0
    args+=(-v "$3" "$part"); shift 3; i=$((i + 1))
  done
  [ "$i" -gt 0 ] || die "place $name: no sounds"
  # A silent track sets the length, and lets a single sound go through sox -m as well.
  "${SOX[@]}" -n -r "$RATE" "${F32[@]}" "$WORK/.place_$$_len.wav" \
    synth "$(samples "$len")s" sine 0 vol 0
  "${SOX[@]}" -m -v 1 "$WORK/.place_$$_len.wav" "${args[@]}" "${F32[@]}" "$WORK/.place_$$.wav" \
    trim 0 "$(samples "$len")s"
  mv "$WORK/.place_$$.wav" "$(t "$name")"
  rm -f "$WORK"/.place_$$_*.wav
}

# loopify NAME SRC PERIOD [EFFECTS...]: a seamless loop PERIOD seconds long. SRC holds one period
# of events (their tails may run past PERIOD). Copies of SRC are laid end to end, the effects run
# over the whole chain, and one period from the settled middle is kept: its end runs straight on
# into its start, reverb and filter tails included. Effects must not change over time unless
# their own period divides PERIOD (tremolo rates, for instance).
loopify() {
  local name=$1 src=$2 period=$3; shift 3
  local n copies
  n=$(samples "$period")
  # Enough copies that the tails of SRC and eight seconds of effect memory have all reached the
  # kept period, with one copy after it.
  copies=$(awk -v p="$period" -v l="$(soxi -D "$(t "$src")")" 'BEGIN { print int((l - p + 8) / p) + 3 }')
  local args=() k
  for ((k = 0; k < copies; k++)); do
    local part="$WORK/.loop_$$_$k.wav"
    "${SOX[@]}" "$(t "$src")" "${F32[@]}" "$part" pad "$((k * n))s" 0
    args+=(-v 1 "$part")
  done
  "${SOX[@]}" -m "${args[@]}" "${F32[@]}" "$WORK/.loop_$$.wav" "$@" \
    trim "$(((copies - 2) * n))s" "${n}s"
  mv "$WORK/.loop_$$.wav" "$(t "$name")"
  rm -f "$WORK"/.loop_$$_*.wav
}

# pattern NAME PERIOD TAIL [SRC START GAIN]...: one period of a loop's events, for `loopify`.
# Unlike `place` it keeps TAIL seconds past PERIOD for sounds that ring on; `loopify` lays
# those tails over the start of the next period.
pattern() {
  local name=$1 period=$2 tail=$3; shift 3
  place "$name" "$(calc "$period + $tail")" "$@"
}

# Deterministic pseudo-random numbers (a plain LCG), so scattered events land in the same place
# on every machine. seed N, then rand_between LO HI puts an integer in [LO, HI] into REPLY.
RNG=1
seed() { RNG=$1; }
rand_between() {
  RNG=$(( (RNG * 1103515245 + 12345) % 2147483648 ))
  REPLY=$(( $1 + (RNG / 65536) % ($2 - $1 + 1) ))
}

# Thousandths → a decimal string: milli 1250 → 1.250.
milli() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

# finish NAME OUT PEAK-DB MODE [FADE]: writes content/audio/OUT as 16-bit mono PCM at the current
# rate, normalised to PEAK-DB. MODE "once" gives a one-shot 2 ms of fade-in and FADE seconds of
# fade-out (default 15 ms) so that neither end clicks; MODE "loop" leaves the ends untouched,
# since they are joined when played.
finish() {
  local name=$1 out=$2 peak=$3 mode=$4 fade=${5:-0.015}
  local dest="$AUDIO_DIR/$out"
  mkdir -p "$(dirname "$dest")"
  case "$mode" in
    once)
      local len; len=$(soxi -D "$(t "$name")")
      "${SOX[@]}" "$(t "$name")" -r "$RATE" -c 1 -e signed-integer -b 16 "$dest" \
        gain -n "$peak" fade t 0.002 "$len" "$fade"
      ;;
    loop)
      "${SOX[@]}" "$(t "$name")" -r "$RATE" -c 1 -e signed-integer -b 16 "$dest" gain -n "$peak"
      ;;
    *) die "finish $out: unknown mode $mode" ;;
  esac
}

# strike NAME SECONDS SLOT: a few milliseconds of noise, the exciter for `modes`.
strike() { noise "$1" "$2" "$3"; }

# modes NAME EXCITER LENGTH [FREQ T60 GAIN]...: EXCITER struck into one resonator per mode; each
# rings at FREQ Hz and dies away by 60 dB in T60 seconds. Metal, glass, bells and strings are
# all built this way: the ring of a resonant band-pass is a true exponential decay.
modes() {
  local name=$1 exc=$2 len=$3; shift 3
  local parts=() i=0
  fx ".modes_exc" "$exc" pad 0 "$len" trim 0 "$len"
  while [ $# -gt 0 ]; do
    local q; q=$(calc "3.14159265 * $1 * $2 / 6.9078")
    fx ".modes_$i" ".modes_exc" bandpass -c "$1" "${q}q" gain -n 0
    parts+=(".modes_$i" "$3"); shift 3; i=$((i + 1))
  done
  mix "$name" "${parts[@]}"
  rm -f "$WORK"/.modes_*.wav
}

# vowel NAME SRC F1 F2 F3: a buzzy source shaped by three formant bands, the way a throat turns
# a buzz into a vowel; used for the creatures' voices.
vowel() {
  local name=$1 src=$2
  fx ".vowel_1" "$src" bandpass "$3" 3q
  fx ".vowel_2" "$src" bandpass "$4" 5q
  fx ".vowel_3" "$src" bandpass "$5" 7q
  mix "$name" ".vowel_1" 1 ".vowel_2" 0.6 ".vowel_3" 0.3
  rm -f "$WORK"/.vowel_*.wav
}

# register FILE LOOP DESCRIPTION CUE FIELD [KEY LOCALE TEXT]: one entry of sounds.json. CUE is the
# TypeSound name the file serves, FIELD the component field it is meant for; either may be "".
MANIFEST=()
register() {
  local entry="$1" i
  for i in 2 3 4 5 6 7 8; do entry+=$'\x1f'"${!i:-}"; done
  MANIFEST+=("$entry")
}
