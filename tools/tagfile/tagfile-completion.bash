# Bash completion for tagfile: its commands, each command's options, the
# values of --size and file names where a file is expected.

_tagfile() {
  local cur prev words cword
  _init_completion || return

  local commands="create info generate lookup-table lookup browse attrs register"
  local common="--json --module --help"

  case "$prev" in
    --module | --generator)
      _filedir
      return
      ;;
    --size)
      COMPREPLY=($(compgen -W "S M L" -- "$cur"))
      return
      ;;
    --seed | --resources | --symbolic | --symbols | --blocks | --members)
      return
      ;;
  esac

  # The command is the first word that is no option nor an option's value.
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case "${words[i]}" in
      --module | --generator | --size | --seed | --resources | --symbolic | --symbols | --blocks | --members)
        ((i++))
        ;;
      -*) ;;
      *)
        command="${words[i]}"
        break
        ;;
    esac
  done

  if [[ -z "$command" ]]; then
    if [[ "$cur" == -* ]]; then
      COMPREPLY=($(compgen -W "$common --version" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi

  local options="$common"
  case "$command" in
    create) options+=" --force" ;;
    generate) options+=" --size --seed --resources --symbolic --symbols --blocks --members --generator" ;;
    browse) options+=" --tree" ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    _filedir
  fi
} && complete -F _tagfile tagfile
