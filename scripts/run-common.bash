# Sourced by scripts/run and scripts/run-vlspeak4: the checks of their arguments, made before
# anything is installed, built or removed, and the machine root that a run holds while it goes on.
# Every usage error ends with status 2.

# The main program's run (scripts/run-vlspeak4), and the other modes of scripts/run.
vlspeak4_usage="[--page FILE] [--wav FILE] [--png FILE] [--voice NAME] [--play]
        [--firefox SECONDS] [--update-server ADDRESS] [--exit-after MS] [--root DIR]"
vlrun_usage="[--text FILE] [--voice NAME] [--wav FILE | --realtime] [--speech-server] [--screen FILE]"
page_usage="[--page FILE] [--voice NAME] [--wav FILE | --realtime] [--screen FILE]"

# usage_error PROGRAM WHY: says why the arguments are refused (and where to read about them, when
# the caller has set usage_hint), and ends with status 2.
usage_error() {
    printf '%s: %s\n' "$1" "$2" >&2
    if [[ -n ${usage_hint:-} ]]; then printf '%s\n' "$usage_hint" >&2; fi
    exit 2
}

# absolute_path VARIABLE PATH: sets VARIABLE to PATH made absolute against the working folder,
# every character kept (a command substitution would drop a line end at its end).
absolute_path() {
    if [[ $2 == /* ]]; then printf -v "$1" '%s' "$2"; else printf -v "$1" '%s' "$PWD/$2"; fi
}

# check_input_file PROGRAM OPTION FILE: FILE is a file that can be read.
check_input_file() {
    local program=$1 option=$2 file=$3
    [[ -e $file ]] || usage_error "$program" "$option: there is no file $file"
    [[ ! -d $file ]] || usage_error "$program" "$option takes a file; $file is a folder"
    [[ -f $file && -r $file ]] || usage_error "$program" "$option: cannot read $file"
}

# check_output_file PROGRAM OPTION FILE: FILE can be written: not a folder, and a file can be made
# in its folder (which is made when missing, as the run would make it).
check_output_file() {
    local program=$1 option=$2 file=$3 folder trial
    [[ ! -d $file ]] || usage_error "$program" "$option takes a file; $file is a folder"
    folder=$(dirname "$file")
    if ! mkdir -p "$folder" 2>/dev/null || ! trial=$(mktemp -p "$folder" 2>/dev/null); then
        usage_error "$program" "$option: cannot write $file (no file can be made in $folder)"
    fi
    rm -f "$trial"
    [[ ! -e $file || -w $file ]] || usage_error "$program" "$option: cannot write $file"
}

# check_number PROGRAM OPTION VALUE WHAT DIGITS: VALUE is a whole number of at most DIGITS digits.
check_number() {
    [[ $3 =~ ^[0-9]{1,$5}$ ]] ||
        usage_error "$1" "$2 takes $4 (a whole number of at most $5 digits), not \"$3\""
}

# parse_vlspeak4_arguments PROGRAM BUILD ARGUMENTS...: checks scripts/run-vlspeak4's arguments
# (the checkout is $here) and sets page, wav, png, voice, voiceGiven, listVoices, play, firefox,
# update_server, exit_after, root and rootGiven from them (paths absolute); refuses them with
# status 2. What needs the build, the voice's name, is checked later, before anything is removed.
parse_vlspeak4_arguments() {
    local program=$1
    build=$2
    shift 2
    page=$here/data/Sample.html wav=$build/speech.wav png=$build/screen.png
    voice="American English" voiceGiven=false listVoices=false play=false
    firefox="" update_server="" exit_after="" root=$build/run-machine rootGiven=false
    local pageGiven=false
    while (($#)); do
        case $1 in
        --page | --wav | --png | --voice | --firefox | --update-server | --exit-after | --root)
            (($# >= 2)) || usage_error "$program" "$1 needs a value"
            case $1 in
            --page) absolute_path page "$2" && pageGiven=true ;;
            --wav) absolute_path wav "$2" ;;
            --png) absolute_path png "$2" ;;
            --root) absolute_path root "$2" && rootGiven=true ;;
            --voice)
                [[ -n $2 ]] ||
                    usage_error "$program" "--voice takes a voice's name (--voices lists them)"
                voice=$2 voiceGiven=true
                ;;
            --update-server)
                [[ $2 =~ ^https?://[A-Za-z0-9.:_-]+$ ]] ||
                    usage_error "$program" "--update-server takes http[s]://host[:port], not \"$2\""
                update_server=$2
                ;;
            --firefox)
                # As milliseconds, the desktop script's wait takes at most nine digits.
                check_number "$program" --firefox "$2" seconds 6
                firefox=$2
                ;;
            --exit-after)
                check_number "$program" --exit-after "$2" milliseconds 9
                exit_after=$2
                ;;
            esac
            shift 2
            ;;
        --play) play=true && shift ;;
        --voices) listVoices=true && shift ;;
        *) usage_error "$program" "unknown argument \"$1\"; the arguments: $vlspeak4_usage" ;;
        esac
    done
    if [[ -n $firefox ]]; then
        ! $pageGiven ||
            usage_error "$program" "--firefox shows a Firefox page, not the one --page names"
        [[ -z $exit_after ]] ||
            usage_error "$program" "--firefox and --exit-after each end the run their own way"
    fi
    if [[ -n $firefox || -n $exit_after ]] && $play; then
        local other=${firefox:+--firefox}${exit_after:+--exit-after}
        usage_error "$program" "--play selects a paragraph for Play to read; $other reads none"
    fi
    check_input_file "$program" --page "$page"
    check_output_file "$program" --wav "$wav"
    check_output_file "$program" --png "$png"
    # A root given is emptied only when a run laid it out (its marker), never a folder of other
    # files; the build's own run-machine folder always is.
    if $rootGiven && [[ -e $root ]] &&
        ! [[ -d $root && (-e $root/.run-vlspeak4 || -z $(ls -A "$root")) ]]; then
        usage_error "$program" \
            "--root: $root is not a missing or empty folder, nor a root laid out before"
    fi
}

# parse_vlrun_arguments PROGRAM MODE ARGUMENTS...: checks the arguments of vlrun's speech scenario
# (MODE vlrun) or its page mode (MODE page), as vlrun itself does, before it is built.
parse_vlrun_arguments() {
    local program=$1 mode=$2 realtime=false wavGiven=false speechServer=false text=false
    shift 2
    while (($#)); do
        case $1 in
        --realtime) realtime=true && shift && continue ;;
        --speech-server) speechServer=true && shift && continue ;;
        --voices) shift && continue ;;
        --text | --wav | --page | --screen | --voice)
            (($# >= 2)) || usage_error "$program" "$1 needs a value"
            case $1 in
            --text) check_input_file "$program" --text "$2" && text=true ;;
            --page) check_input_file "$program" --page "$2" ;;
            --wav) check_output_file "$program" --wav "$2" && wavGiven=true ;;
            --screen) check_output_file "$program" --screen "$2" ;;
            --voice) [[ -n $2 ]] || usage_error "$program" "--voice takes a voice's name" ;;
            esac
            shift 2
            ;;
        *)
            local usage=$vlrun_usage
            [[ $mode == vlrun ]] || usage=$page_usage
            usage_error "$program" "unknown argument \"$1\"; $mode takes $usage"
            ;;
        esac
    done
    if [[ $mode == page ]] && ($speechServer || $text); then
        usage_error "$program" "page reads a page: it takes no --text or --speech-server"
    fi
    ! ($realtime && $wavGiven) ||
        usage_error "$program" "--realtime plays the speech: it takes no --wav"
}

# claim_machine_root PROGRAM ROOT: holds the machine root ROOT (made when missing) for this run and
# every program it starts, or refuses with status 2 when another run holds it, leaving that run
# untouched. The hold is a lock on the folder, which ends when the last of them has ended; a
# script this one runs keeps the hold (it finds it in VOCALINE_ROOT_CLAIM).
claim_machine_root() {
    local program=$1 root=$2 held
    if [[ ${VOCALINE_ROOT_CLAIM:-} =~ ^([0-9]+):(.*)$ && ${BASH_REMATCH[2]} == "$root" &&
        /proc/$$/fd/${BASH_REMATCH[1]} -ef $root ]]; then
        return 0
    fi
    mkdir -p "$root" || usage_error "$program" "cannot make the machine root $root"
    exec {held}<"$root"
    flock -n "$held" || usage_error "$program" "the machine root $root is in use by another run,\
 which goes on untouched; to run two side by side, give this one a root of its own: --root DIR"
    export VOCALINE_ROOT_CLAIM="$held:$root"
}

# empty_machine_root ROOT: takes away what an earlier run left in the root this run holds, keeping
# the folder itself (its lock).
empty_machine_root() {
    find "$1" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
}
