# Sourced by the tests that hear the program as it speaks (scripts/run-vlspeak4 --realtime) on a
# machine without a sound card: ALSA's default output is one the test defines in an ALSA
# configuration of its own (a file output over nothing, writing a WAV file), so the program's
# default device is the ALSA one.

# card_config CONFIG CARD: writes the ALSA configuration CONFIG, whose default output writes what
# it is given into the WAV file CARD; a run takes it through ALSA_CONFIG_PATH.
card_config() {
    cat >"$1" <<CONFIG
pcm.default {
    type file
    slave.pcm { type null }
    file "$2"
    format "wav"
}
CONFIG
}
