# shellcheck shell=bash
# Sound cues played through the scene's effects source (TypeSound), 44.1 kHz one-shots.
# Sourced by tools/make_audio; each function builds one file and registers it.

cue_ui_click() {
  strike exc 0.002 1
  modes body exc 0.06  2900 0.03 1  5300 0.02 0.5  950 0.025 0.4
  noise tick 0.004 2 highpass 3000
  place click 0.06 body 0 1 tick 0 0.5
  finish click sfx/ui_click.wav -4 once
  register sfx/ui_click.wav false "Short dry tick for every menu, settings and HUD button." ClickUI
}

cue_pick_item() {
  noise swish 0.14 3 bandpass 1800 1.2q fade q 0.03 0.14 0.1
  strike exc 0.003 4
  modes tock exc 0.25  1250 0.07 1  2870 0.05 0.6  640 0.09 0.5
  place pick 0.3 swish 0 0.35 tock 0.06 1
  verb pick pick 0.35 20 60 15
  finish pick sfx/pick_item.wav -3 once 0.05
  register sfx/pick_item.wav false "Hand swipe and a plastic tock: an item is taken or used." PickItem
}

cue_door_ready() {
  strike exc 0.002 5
  modes relay exc 0.15  1900 0.04 1  3400 0.03 0.6  420 0.05 0.7
  # Two rising beeps of an old panel, square-edged and muffled.
  tone beep1 0.13 square 622 lowpass 2600 fade 0.005 0.13 0.03
  tone beep2 0.28 square 932 lowpass 2600 fade 0.005 0.28 0.12
  tone hum 0.5 sawtooth 110:160 lowpass 600 fade q 0.1 0.5 0.2
  place ready 1.0 relay 0 0.8 beep1 0.08 0.35 beep2 0.26 0.35 hum 0.4 0.25
  verb ready ready 1.3 30 50 30
  finish ready sfx/door_ready.wav -3 once 0.3
  register sfx/door_ready.wav false "Relay clack and two muffled panel beeps: a door is about to open; also the potion machine mixing." DoorReady
}

cue_door_open() {
  noise hiss 0.7 6 highpass 2200 lowpass 9000 fade t 0.01 0.7 0.6
  tone motor 1.45 sawtooth 52:68 lowpass 420 fade q 0.15 1.45 0.3
  noise grind 1.45 7 bandpass 260 1.5q fade q 0.15 1.45 0.3
  strike exc 0.004 8
  modes clunk exc 0.5  92 0.25 1  187 0.2 0.6  415 0.12 0.4  1220 0.05 0.2
  place open 1.85 hiss 0 0.5 motor 0.15 0.6 grind 0.15 0.5 clunk 1.5 1
  verb open open 2.0 40 50 40
  finish open sfx/door_open.wav -2 once 0.15
  register sfx/door_open.wav false "Pneumatic hiss, a sliding motor rumble and an end clunk: a door opening." DoorOpen
}

cue_glass_break() {
  # The crack itself, the body of the pane letting go, then shards landing over a second and a half.
  noise crack 0.06 9 highpass 1200 fade t 0 0.06 0.05
  tone thump 0.25 sine 70:45 fade t 0 0.25 0.24
  noise crackle 0.7 10 highpass 3500 fade l 0 0.7 0.7
  local i
  for i in 0 1 2 3 4 5 6 7 8 9 10 11; do
    seed $((i * 7919 + 13))
    rand_between 2600 9500; local f1=$REPLY
    rand_between 1300 1900; local ratio=$REPLY
    rand_between 60 260; local d=$REPLY
    strike "shard_exc" 0.001 $((11 + i))
    modes "shard$i" shard_exc 0.45 "$f1" "$(milli "$d")" 1 \
      "$(calc "$f1 * $ratio / 1000")" "$(milli $((d * 2 / 3)))" 0.6
  done
  local events=(crack 0 1 thump 0 0.9 crackle 0.01 0.5)
  seed 4242
  for i in $(seq 0 41); do
    rand_between 0 1000; local r=$REPLY
    local start; start=$(calc "0.015 + ($r / 1000) ^ 2 * 1.35")
    rand_between 250 1000; local g; g=$(calc "$REPLY / 1000 * (1 - $start / 1.8)")
    events+=("shard$((i % 12))" "$start" "$g")
  done
  place glass 1.8 "${events[@]}"
  verb glass glass 2.0 45 40 60
  finish glass sfx/glass_break.wav -1 once 0.2
  register sfx/glass_break.wav false "A glass wall bursting: crack, thump and a rain of shards." KinhTuongVo
}

cue_iron_door_unlatch() {
  strike exc 0.004 23
  modes clank exc 1.2  231 1.0 1  587 0.8 0.7  1033 0.6 0.5  1712 0.45 0.35  2650 0.3 0.25
  noise bolt 0.22 24 bandpass 1500 2q fade t 0.02 0.22 0.08
  # A hinge creak: slow stick-slip pulses ringing the door's plate.
  tone slip 1.05 square 26:44 fade q 0.1 1.05 0.3
  fx creak1 slip bandpass 1100 8q
  fx creak2 slip bandpass 2350 10q
  mix creak creak1 1 creak2 0.5
  place unlatch 1.5 bolt 0 0.6 clank 0.12 1 creak 0.35 0.55
  verb unlatch unlatch 1.9 55 50 70
  finish unlatch sfx/iron_door_unlatch.wav -1 once 0.4
  register sfx/iron_door_unlatch.wav false "A heavy bolt thrown and the iron door creaking on its hinges (first iron-door sound)." CuaSat1
}

cue_iron_door_slam() {
  tone boom 0.9 sine 52:38 fade t 0 0.9 0.85
  noise blast 0.15 25 lowpass 900 fade t 0 0.15 0.14
  strike exc 0.006 26
  modes plate exc 2.0  111 1.8 1  263 1.5 0.8  471 1.2 0.6  742 1.0 0.5  1290 0.7 0.35  1940 0.5 0.25
  strike exc2 0.003 27
  modes rattle exc2 0.4  1620 0.12 1  2380 0.1 0.6
  place slam 2.0 boom 0 1 blast 0 0.8 plate 0 0.9 rattle 0.09 0.3 rattle 0.17 0.2
  verb slam slam 2.0 70 40 100
  finish slam sfx/iron_door_slam.wav -1 once 0.5
  register sfx/iron_door_slam.wav false "The iron door slamming shut: boom, ringing plate and a rattle (second iron-door sound)." CuaSat2
}

cue_train_horn() {
  # A three-note diesel horn in B minor that sags as the air runs out.
  tone h1 1.7 sawtooth 247
  tone h2 1.7 sawtooth 294.5
  tone h3 1.7 sawtooth 369
  mix horn h1 1 h2 0.8 h3 0.7
  fx horn horn bend 1.05,-160,0.75 lowpass 2400 bandpass 700 0.7q overdrive 6 \
    fade q 0.06 1.7 0.6 echo 0.8 0.6 180 0.25
  verb horn horn 2.0 60 50 100
  finish horn sfx/train_horn.wav -1 once 0.3
  register sfx/train_horn.wav false "The train's horn, dying away in pitch as the run ends." TauHu
}

cue_pig_grunt() {
  # Two deep grunts: a rough buzz through a throat-like vowel, the second lower.
  tone buzz1 0.34 sawtooth 98:82 tremolo 27 70 fade q 0.03 0.34 0.15
  tone buzz2 0.42 sawtooth 88:70 tremolo 23 75 fade q 0.03 0.42 0.2
  vowel g1 buzz1 480 1150 2400
  vowel g2 buzz2 430 1000 2300
  noise breath 0.3 28 bandpass 650 1.5q fade q 0.05 0.3 0.2
  place grunt 1.1 g1 0 1 breath 0.02 0.2 g2 0.42 1
  verb grunt grunt 1.1 30 60 40
  finish grunt sfx/pig_grunt.wav -1 once 0.15
  register sfx/pig_grunt.wav false "The giant pig's two deep grunts of greeting." PigIdle
}

cue_win_sting() {
  # A minor chord that opens into major: out, but not safe.
  strike exc 0.003 29
  local notes=(220 261.6 329.6 440) i parts=()
  for i in 0 1 2 3; do
    modes "bell$i" exc 2.0 "${notes[$i]}" 1.8 1 "$(calc "${notes[$i]} * 2.01")" 1.0 0.4 \
      "$(calc "${notes[$i]} * 3.02")" 0.6 0.2
    parts+=("bell$i" "0.$((i * 12))" 0.6)
  done
  tone pad1 1.6 sawtooth 220 lowpass 900 fade q 0.5 1.6 0.6
  tone pad2 1.6 sawtooth 277.2 lowpass 900 fade q 0.5 1.6 0.6
  tone pad3 1.6 sawtooth 329.6 lowpass 900 fade q 0.5 1.6 0.6
  place win 2.0 "${parts[@]}" pad1 0.4 0.25 pad2 0.4 0.2 pad3 0.4 0.2
  verb win win 2.0 70 50 100
  finish win sfx/win_sting.wav -2 once 0.6
  register sfx/win_sting.wav false "Bell notes rising from minor into major: the last chapter is cleared." Win
}

cue_lose_sting() {
  tone boom 1.2 sine 46:30 fade t 0 1.2 1.15
  noise hit 0.3 30 lowpass 1500 fade l 0 0.3 0.3
  tone c1 1.9 sawtooth 146.8
  tone c2 1.9 sawtooth 155.6
  tone c3 1.9 sawtooth 207.7
  mix cluster c1 1 c2 0.9 c3 0.7
  fx cluster cluster bend 0.2,-350,1.5 lowpass 1400 fade q 0.02 1.9 1.2
  place lose 2.0 boom 0 1 hit 0 0.7 cluster 0 0.45
  verb lose lose 2.0 75 50 100
  finish lose sfx/lose_sting.wav -1 once 0.6
  register sfx/lose_sting.wav false "A low hit under a dissonant cluster sinking in pitch: the run is lost." Lose
}

cue_color_button() {
  strike exc 0.002 31
  modes glass exc 0.16  1318 0.09 1  2650 0.06 0.5  3960 0.04 0.25
  noise tick 0.003 32 highpass 2500
  place blip 0.16 glass 0 1 tick 0 0.3
  finish blip sfx/color_button_click.wav -4 once
  register sfx/color_button_click.wav false "Glassy blip of a colour button on the potion machine." ClickColor
}

cue_light_switch() {
  strike exc 0.002 33
  modes click exc 0.06  1850 0.03 1  3900 0.02 0.5  210 0.04 0.6
  strike exc2 0.002 34
  modes snap exc2 0.08  2300 0.035 1  4700 0.02 0.4  260 0.04 0.5
  place switch 0.14 click 0 0.6 snap 0.014 1
  finish switch sfx/light_switch.wav -4 once
  register sfx/light_switch.wav false "Two-stage snap of a wall light switch." ClickLight
}

cue_cabinet_slam() {
  tone thud 0.4 sine 62:44 fade t 0 0.4 0.38
  noise slap 0.08 35 lowpass 2200 fade t 0 0.08 0.07
  strike exc 0.004 36
  modes body exc 0.8  143 0.5 1  331 0.35 0.6  618 0.25 0.4  1104 0.15 0.25
  place slam 0.9 thud 0 1 slap 0 0.7 body 0 0.8
  verb slam slam 0.9 35 50 50
  finish slam sfx/cabinet_slam.wav -1 once 0.15
  register sfx/cabinet_slam.wav false "A heavy cabinet slamming down like a stamp: a tower of the last room hits." TuDap
}

make_cues() {
  use_rate 44100
  cue_ui_click
  cue_pick_item
  cue_door_ready
  cue_door_open
  cue_glass_break
  cue_iron_door_unlatch
  cue_iron_door_slam
  cue_train_horn
  cue_pig_grunt
  cue_win_sting
  cue_lose_sting
  cue_color_button
  cue_light_switch
  cue_cabinet_slam
}
