# shellcheck shell=bash
# The player's own sounds and the drone, 44.1 kHz. Sourced by tools/make_audio.

# footstep NAME SLOT HEEL SCUFF: one step on a dusty concrete floor: heel thump and grit, then
# the toe scuffing off. HEEL and SCUFF weigh the two parts, so a pair of steps differs a little.
footstep() {
  local name=$1 slot=$2 heel=$3 scuff=$4
  tone .fs_thump 0.07 sine 96:58 fade t 0 0.07 0.065
  noise .fs_heel 0.03 "$slot" lowpass 1500 fade t 0 0.03 0.027
  noise .fs_scuff 0.06 $((slot + 1)) bandpass 2600 1q fade q 0.012 0.06 0.04
  place "$name" 0.25 .fs_thump 0 "$heel" .fs_heel 0 "$(calc "$heel * 0.8")" .fs_scuff 0.055 "$scuff"
}

player_footsteps() {
  footstep step_l 40 1 0.35
  footstep step_r 42 0.85 0.4
  pattern walk 1.0 0.3 step_l 0 1 step_r 0.5 1
  loopify walk walk 1.0 lowpass 7000 reverb 25 60 25
  finish walk sfx/footsteps_walk_loop.wav -4 loop
  register sfx/footsteps_walk_loop.wav true \
    "Walking footsteps on concrete, two steps a second; loops." "" ControlPlayer.footStep

  # Sped up by half again: the same floor at a run, the scuff harder.
  footstep run_l 44 1 0.55
  footstep run_r 46 0.9 0.6
  pattern run 0.6666 0.3 run_l 0 1 run_r 0.3333 1
  loopify run run 0.6666 lowpass 7500 reverb 25 60 25
  finish run sfx/footsteps_fast_loop.wav -3 loop
  register sfx/footsteps_fast_loop.wav true \
    "Fast footsteps while the speed-up runs, three steps a second; loops." "" ControlPlayer.footStepFlash
}

player_jump() {
  footstep push 48 1.2 0.7
  noise whoosh_lo 0.32 50 bandpass 600 0.9q fade q 0.12 0.32 0.18
  noise whoosh_hi 0.26 51 bandpass 1500 1q fade q 0.1 0.26 0.14
  noise breath 0.2 52 bandpass 1250 2.5q fade q 0.03 0.2 0.14
  place jump 0.5 push 0 1 whoosh_lo 0.03 0.45 whoosh_hi 0.08 0.3 breath 0.05 0.18
  verb jump jump 0.5 20 60 20
  finish jump sfx/jump.wav -3 once 0.08
  register sfx/jump.wav false "Push-off scuff, cloth whoosh and a short breath: the player jumps." "" ControlPlayer.jump
}

drone_flight() {
  # Four rotors slightly apart in speed beat against each other. Every frequency is a multiple of
  # half a hertz, so each makes whole cycles in the 2-second loop.
  local f i parts=()
  i=0
  for f in 176 181.5 187 193.5; do
    tone "rotor$i" 2 sawtooth "$f"
    parts+=("rotor$i" 0.5); i=$((i + 1))
  done
  tone whine 2 sine 1450
  noise air 2 53 bandpass 1200 0.7q
  mix drone "${parts[@]}" whine 0.06 air 0.6
  loopify drone drone 2 highpass 90 lowpass 2600 tremolo 4 12
  finish drone sfx/drone_flight_loop.wav -6 loop
  register sfx/drone_flight_loop.wav true \
    "Buzz of the drone's four rotors while it flies; loops." "" ControlFlycam.audioFly
}

make_player() {
  use_rate 44100
  player_footsteps
  player_jump
  drone_flight
}
