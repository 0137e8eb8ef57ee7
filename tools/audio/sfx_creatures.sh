# shellcheck shell=bash
# Creature and train sounds, 44.1 kHz; loops where the creature's source loops. Horror, not gore:
# squeals, roars and thumps, never wet sounds. Sourced by tools/make_audio.

# hoof NAME SLOT: a heavy trotter landing.
hoof() {
  tone .hoof_body 0.14 sine 62:38 fade t 0 0.14 0.13
  noise .hoof_hit 0.05 "$2" lowpass 380 fade t 0 0.05 0.045
  noise .hoof_grit 0.04 $(($2 + 1)) bandpass 1800 1.5q fade t 0 0.04 0.035
  place "$1" 0.2 .hoof_body 0 1 .hoof_hit 0 0.9 .hoof_grit 0.005 0.25
}

# huff NAME PITCH LENGTH SLOT: a grunting breath of a running pig.
huff() {
  tone .huff_buzz "$3" sawtooth "$2" tremolo 31 70 lowpass 3200 fade q 0.03 "$3" "$(calc "$3 * 0.6")"
  vowel .huff_v .huff_buzz 520 1100 2500
  noise .huff_air "$3" "$4" bandpass 700 1.2q fade q 0.02 "$3" "$(calc "$3 * 0.7")"
  mix "$1" .huff_v 1 .huff_air 0.5
}

# squeal NAME LENGTH PITCH BEND... : a pig's squeal, a buzzy voice bent through its contour.
squeal() {
  local name=$1 len=$2 pitch=$3; shift 3
  tone .sq_a "$len" sawtooth "$pitch"
  tone .sq_b "$len" sawtooth "$(calc "$pitch * 1.503")"
  mix .sq .sq_a 1 .sq_b 0.35
  fx .sq .sq bend "$@" tremolo 11 25 lowpass 5000
  vowel "$name" .sq 950 1700 3000
  fx "$name" "$name" fade q 0.04 "$len" "$(calc "$len * 0.5")"
}

# chomp NAME SLOT: jaws snapping shut, dry and short.
chomp() {
  noise .ch_snap 0.035 "$2" bandpass 1900 1q fade t 0 0.035 0.03
  strike .ch_exc 0.003 $(($2 + 1))
  modes .ch_body .ch_exc 0.15  185 0.09 1  420 0.06 0.5
  place "$1" 0.15 .ch_snap 0 1 .ch_body 0 0.8
}

pig_run() {
  hoof hoof_a 2
  hoof hoof_b 4
  huff huff_a 86 0.22 6
  huff huff_b 80 0.2 7
  pattern gallop 1.2 0.3 hoof_a 0 1 hoof_b 0.16 0.7 huff_a 0.28 0.55 hoof_a 0.6 0.9 hoof_b 0.76 0.65 \
    huff_b 0.88 0.5
  loopify gallop gallop 1.2 reverb 45 50 70
  finish gallop sfx/pig_run_loop.wav -2 loop
  register sfx/pig_run_loop.wav true \
    "The giant pig galloping: heavy trotters and grunting breaths; loops." "" ControlPigster.clipRun
}

# pig_attack OUT FIELD DESCRIPTION PITCH GROWL: the squeal, snap and growl of a pig's bite; the
# canteen pig is smaller and higher than the giant one.
pig_attack() {
  local out=$1 field=$2 desc=$3 pitch=$4 growl=$5
  squeal sq 0.95 "$pitch" 0,500,0.18 0.12,-800,0.5
  chomp snap1 8
  chomp snap2 10
  tone growl_buzz 1.0 sawtooth "$growl" tremolo 37 80 lowpass 900 fade q 0.1 1.0 0.4
  vowel growl growl_buzz 600 1000 2400
  place bite 1.5 sq 0 1 snap1 0.32 0.9 snap2 0.47 0.75 growl 0.3 0.8
  fx bite bite overdrive 8 0
  verb bite bite 1.5 40 50 60
  finish bite "$out" -1 once 0.3
  register "$out" false "$desc" "" "$field"
}

pig_scream() {
  squeal scream 1.7 620 0,950,0.35 0.45,-350,0.7
  tone shriek 1.7 sawtooth 1290 bend 0.2,600,0.3 0.4,-700,0.7 lowpass 6000
  fx shriek shriek bandpass 2900 2q fade q 0.3 1.7 0.8
  mix scream scream 1 shriek 0.25
  fx scream scream overdrive 6 0
  verb scream scream 2.0 70 40 100
  finish scream sfx/pig_scream.wav -1 once 0.3
  register sfx/pig_scream.wav false \
    "The giant pig's long scream, echoing through the halls as the player boards the train." "" \
    ControlPigster.clipHuHet
}

# clack NAME SLOT: a wheel crossing a rail joint.
clack() {
  strike .cl_exc 0.003 "$2"
  modes .cl_metal .cl_exc 0.3  420 0.09 1  1130 0.07 0.6  2350 0.05 0.3
  tone .cl_thump 0.06 sine 85:55 fade t 0 0.06 0.055
  place "$1" 0.3 .cl_metal 0 0.7 .cl_thump 0 1
}

train_run() {
  clack clack_a 12
  clack clack_b 14
  pattern clacks 1.6 0.4 clack_a 0 1 clack_b 0.11 0.8 clack_a 0.8 0.9 clack_b 0.91 0.75
  loopify clacks clacks 1.6 reverb 35 50 60
  # Rumble and motor: raw noise and tones of whole cycles per loop, filtered once laid end to end.
  noise rumble_raw 1.6 16
  loopify rumble rumble_raw 1.6 lowpass 190 lowpass 190 tremolo 2.5 30
  tone motor_raw 1.6 sawtooth 47.5
  loopify motor motor_raw 1.6 lowpass 260
  tone squeal_raw 1.6 sine 2187.5
  loopify wheel squeal_raw 1.6 tremolo 1.25 90
  mix train clacks 1 rumble 1.6 motor 0.5 wheel 0.02
  finish train sfx/train_run_loop.wav -3 loop
  register sfx/train_run_loop.wav true \
    "The small train running: rail-joint clacks over a rumble; loops." "" ControlTrain.audioRun
}

train_crash() {
  tone boom 1.1 sine 46:30 fade t 0 1.1 1.05
  noise blast 0.35 17 lowpass 1300 fade l 0 0.35 0.35
  strike exc 0.006 18
  modes wreck1 exc 1.6  97 1.2 1  233 1.0 0.8  389 0.9 0.6  612 0.7 0.5  1047 0.5 0.4  1733 0.35 0.3
  strike exc2 0.004 19
  modes wreck2 exc2 1.2  151 0.9 1  347 0.7 0.7  733 0.5 0.5  1390 0.35 0.4  2270 0.25 0.3
  local events=(boom 0 1 blast 0 0.9 wreck1 0 0.9 wreck2 0.07 0.8 wreck1 0.16 0.5)
  local i
  for i in 0 1 2 3 4 5; do
    seed $((i * 104729 + 7))
    rand_between 700 3400; local f=$REPLY
    strike deb_exc 0.002 $((20 + i))
    modes "debris$i" deb_exc 0.4 "$f" 0.15 1 "$(calc "$f * 1.73")" 0.1 0.5
  done
  seed 777
  for i in $(seq 0 15); do
    rand_between 150 1650; local start=$REPLY
    rand_between 200 800
    events+=("debris$((i % 6))" "$(milli "$start")" "$(calc "$REPLY / 1000 * (1.8 - $start / 1000) / 1.8")")
  done
  place crash 2.0 "${events[@]}"
  fx crash crash overdrive 4 0
  verb crash crash 2.0 65 40 100
  finish crash sfx/train_crash.wav -1 once 0.5
  register sfx/train_crash.wav false \
    "The train bursting apart at the end of the line: boom, wrenched metal and debris." "" \
    ControlTrain.clipBreak
}

kangaroo_hop() {
  tone land_body 0.12 sine 78:50 fade t 0 0.12 0.11
  noise land_hit 0.045 26 lowpass 520 fade t 0 0.045 0.04
  noise chuff_air 0.16 27 bandpass 1050 2q tremolo 43 85 fade q 0.01 0.16 0.1
  tone chuff_buzz 0.14 sawtooth 160 tremolo 43 85 fade q 0.01 0.14 0.09
  vowel chuff chuff_buzz 700 1300 2600
  place hop 0.5 land_body 0 1 land_hit 0 0.8 chuff_air 0.05 0.6 chuff 0.05 0.35
  verb hop hop 0.5 30 50 40
  finish hop sfx/kangaroo_hop.wav -3 once 0.1
  register sfx/kangaroo_hop.wav false \
    "A kangaroo landing from a hop with a guttural chuff; its voice until it attacks." "" \
    KanguroChpater1.audioChuotTui
}

kangaroo_attack() {
  noise hiss 0.55 28 highpass 2200 bandpass 3300 1q fade q 0.03 0.55 0.3
  tone screech_buzz 0.7 sawtooth 880 bend 0,450,0.2 0.15,-600,0.35 tremolo 17 40
  vowel screech screech_buzz 1250 2200 3300
  fx screech screech fade q 0.03 0.7 0.35
  hoof kick1 30
  hoof kick2 32
  tone growl_buzz 0.8 sawtooth 112 tremolo 41 80 lowpass 1000 fade q 0.08 0.8 0.4
  vowel growl growl_buzz 620 1050 2500
  place attack 1.4 hiss 0 0.6 screech 0.05 1 kick1 0.45 1 kick2 0.62 0.9 growl 0.5 0.7
  fx attack attack overdrive 6 0
  verb attack attack 1.4 40 50 60
  finish attack sfx/kangaroo_attack.wav -1 once 0.3
  register sfx/kangaroo_attack.wav false \
    "A kangaroo's hissing screech and two heavy kicks: the kangaroo attacks." "" \
    KanguroChpater1.clipAttack
}

kangaroo_trap() {
  # A stab of detuned strings that climbs and trembles, over a boom and a metal scrape.
  tone s1 1.8 sawtooth 311
  tone s2 1.8 sawtooth 329.6
  tone s3 1.8 sawtooth 466.2
  mix stab s1 1 s2 0.9 s3 0.7
  fx stab stab bend 0.1,120,1.4 tremolo 9 45 lowpass 3000 fade q 0.01 1.8 1.0
  tone boom 1.0 sine 44:31 fade t 0 1.0 0.95
  noise scrape 1.2 34 bandpass 3600 6q fade q 0.2 1.2 0.7
  strike exc 0.003 35
  modes clang exc 1.2  1480 0.8 1  2310 0.6 0.6  3570 0.4 0.4
  place sting 2.0 boom 0 1 stab 0 0.55 clang 0 0.5 scrape 0.1 0.35
  verb sting sting 2.0 80 40 100
  finish sting sfx/kangaroo_trap_sting.wav -1 once 0.5
  register sfx/kangaroo_trap_sting.wav false \
    "A sudden string stab, boom and scrape as the kangaroo trap is sprung." "" ChuotTui.audioKill
}

# bell NAME SLOT FREQ: a little jingle bell on the jester's hat: two quick strikes of a small
# inharmonic shell.
bell() {
  strike .bell_exc 0.001 "$2"
  modes .bell_ring .bell_exc 0.3 "$3" 0.16 1 "$(calc "$3 * 1.47")" 0.11 0.6 "$(calc "$3 * 1.89")" 0.07 0.4
  place "$1" 0.3 .bell_ring 0 1 .bell_ring 0.011 0.6
}

# light_step NAME SLOT: a quick light footfall of the jester.
light_step() {
  tone .ls_body 0.05 sine 130:80 fade t 0 0.05 0.045
  noise .ls_hit 0.03 "$2" bandpass 1400 1q fade t 0 0.03 0.027
  place "$1" 0.1 .ls_body 0 0.8 .ls_hit 0 1
}

jester_run() {
  light_step st_a 36
  light_step st_b 37
  bell bell_a 38 4180
  bell bell_b 39 5030
  bell bell_c 40 3720
  pattern run 1.0 0.4 st_a 0 1 bell_a 0.02 0.35 st_b 0.25 0.9 bell_b 0.3 0.25 \
    st_a 0.5 1 bell_c 0.53 0.35 st_b 0.75 0.9 bell_a 0.81 0.2 bell_b 0.86 0.15
  loopify run run 1.0 reverb 35 50 50
  finish run sfx/jester_run_loop.wav -3 loop
  register sfx/jester_run_loop.wav true \
    "The jester's quick footfalls with the jingle of its hat bells; loops." "" IntroRoomJester.jesterRun
}

# cackle NAME COUNT FIRST-PITCH LAST-PITCH GAP: a run of "ha" syllables, falling in pitch.
cackle() {
  local name=$1 count=$2 p0=$3 p1=$4 gap=$5 i events=()
  for ((i = 0; i < count; i++)); do
    local p; p=$(calc "$p0 + ($p1 - $p0) * $i / ($count - 1)")
    tone .ck_buzz 0.1 sawtooth "$p:$(calc "$p * 0.9")" tremolo 6 20 fade q 0.012 0.1 0.06
    vowel ".ck_$i" .ck_buzz 820 1250 2750
    noise ".ck_h$i" 0.025 $((41 + i)) bandpass 1500 1q fade t 0.005 0.025 0.015
    events+=(".ck_h$i" "$(calc "$i * $gap")" 0.3 ".ck_$i" "$(calc "$i * $gap + 0.015")" 1)
  done
  place "$name" "$(calc "$count * $gap + 0.2")" "${events[@]}"
  rm -f "$WORK"/.ck_*.wav
}

jester_attack() {
  cackle laugh 7 430 300 0.135
  bell jingle1 50 4400
  bell jingle2 51 3900
  tone hit 0.6 sine 55:35 fade t 0 0.6 0.55
  place attack 1.8 hit 0 0.8 jingle1 0 0.5 jingle2 0.06 0.4 laugh 0.05 1 jingle1 0.5 0.3 jingle2 0.9 0.25
  fx attack attack overdrive 5 0
  verb attack attack 1.8 50 50 70
  finish attack sfx/jester_attack.wav -1 once 0.3
  register sfx/jester_attack.wav false \
    "The jester's shrill cackle and a jangle of bells as it strikes." "" IntroRoomJester.jesterAttack
}

jester_attack_second() {
  cackle low_laugh 4 250 190 0.2
  fx low_laugh low_laugh pitch -500
  cackle laugh 4 250 190 0.2
  mix laugh laugh 0.7 low_laugh 0.8
  tone shriek_buzz 0.8 sawtooth 520 bend 0,1200,0.5 tremolo 8 35
  vowel shriek shriek_buzz 1000 1800 3100
  fx shriek shriek fade q 0.15 0.8 0.3
  bell jingle 52 4100
  place attack 2.0 laugh 0 1 jingle 0.02 0.4 jingle 0.42 0.3 shriek 1.0 0.9 jingle 1.05 0.5
  fx attack attack overdrive 5 0
  verb attack attack 2.0 60 50 90
  finish attack sfx/jester_attack_second.wav -1 once 0.3
  register sfx/jester_attack_second.wav false \
    "A slow, deep laugh rising into a shriek: the jester closes in at the tower room." "" \
    IntroRoomJester.jesterAttack2
}

blue_monster_sleep() {
  # One slow breath: a long inhale, a pause, then a low rumbling snore out. Everything is
  # enveloped inside the 4-second period, so the loop needs no whole-cycle tuning.
  noise inhale 1.5 54 bandpass 460 1.2q fade q 0.7 1.5 0.6
  tone snore_buzz 1.7 sawtooth 42 tremolo 17 60 lowpass 700 fade q 0.5 1.7 0.9
  vowel snore snore_buzz 360 820 2200
  noise exhale 1.8 55 bandpass 300 1q fade q 0.4 1.8 1.0
  pattern breath 4.0 1 inhale 0.1 0.45 snore 1.95 1 exhale 1.9 0.5
  loopify breath breath 4.0 lowpass 3000 reverb 30 60 40
  finish breath sfx/blue_monster_sleep_loop.wav -6 loop
  register sfx/blue_monster_sleep_loop.wav true \
    "A sleeping blue monster's slow breathing and low snore; loops until it wakes." "" \
    YeuTinhXanh.audioYeuTinh
}

blue_monster_attack() {
  tone roar_a 1.8 sawtooth 76 bend 0,700,0.3 0.2,-900,1.1
  tone roar_b 1.8 sawtooth 38 bend 0,700,0.3 0.2,-900,1.1
  mix roar_buzz roar_a 1 roar_b 0.6
  fx roar_buzz roar_buzz tremolo 29 45
  vowel roar roar_buzz 660 1060 2450
  noise rasp 1.8 56 bandpass 900 0.8q
  mix roar roar 1 rasp 0.35
  fx roar roar fade q 0.08 1.8 0.8 overdrive 14 0 lowpass 4500
  verb roar roar 2.0 65 50 100
  finish roar sfx/blue_monster_attack.wav -1 once 0.4
  register sfx/blue_monster_attack.wav false \
    "The blue monster's rasping roar as it wakes and attacks." "" YeuTinhXanh.clipAttack
}

make_creatures() {
  use_rate 44100
  pig_run
  pig_attack sfx/pig_bite.wav ControlPigster.clipAttack \
    "The giant pig's squeal, snapping jaws and growl as it bites." 700 72
  pig_scream
  pig_attack sfx/canteen_pig_attack.wav PigsterCantin.audioPig \
    "The smaller canteen pig's shriller squeal and snap as it attacks." 980 104
  train_run
  train_crash
  kangaroo_hop
  kangaroo_attack
  kangaroo_trap
  jester_run
  jester_attack
  jester_attack_second
  blue_monster_sleep
  blue_monster_attack
}
