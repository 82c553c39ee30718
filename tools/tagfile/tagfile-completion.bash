# Bash completion for tagfile: its commands (and the commands of the
# resource and connection groups), each command's options, the values of
# --size and file names where a file is expected.

_tagfile() {
  local cur prev words cword
  _init_completion || return

  local commands="create info generate lookup-table lookup browse attrs register resources resource connections connection"
  local common="--json --module --help"
  # Options that take a value, so that the value is no command.
  local valued="--module|--generator|--size|--seed|--resources|--symbolic|--symbols|--blocks|--members"
  valued+="|--vext-path|--dcom-address|--instance|--connection|--moniker|--version|--timestamp"

  case "$prev" in
    --module | --generator)
      _filedir
      return
      ;;
    --size)
      COMPREPLY=($(compgen -W "S M L" -- "$cur"))
      return
      ;;
    --seed | --resources | --symbolic | --symbols | --blocks | --members | --vext-path | --dcom-address | \
      --instance | --connection | --moniker | --version | --timestamp)
      return
      ;;
  esac

  # The command is the first word that is no option nor an option's value;
  # a group's word is followed by the command's own.
  local command="" words_after=() i
  for ((i = 1; i < cword; i++)); do
    if [[ "${words[i]}" == -* ]]; then
      [[ "${words[i]}" =~ ^($valued)$ ]] && ((i++))
      continue
    fi
    if [[ -z "$command" ]]; then
      command="${words[i]}"
    elif [[ "$command" == resource || "$command" == connection ]] && ((${#words_after[@]} == 0)); then
      command+=" ${words[i]}"
      words_after+=("${words[i]}")
    else
      break
    fi
  done

  if [[ -z "$command" ]]; then
    if [[ "$cur" == -* ]]; then
      COMPREPLY=($(compgen -W "$common --version" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi
  if [[ ("$command" == resource || "$command" == connection) && "$cur" != -* ]]; then
    case "$command" in
      resource) COMPREPLY=($(compgen -W "add set delete default" -- "$cur")) ;;
      connection) COMPREPLY=($(compgen -W "add delete default" -- "$cur")) ;;
    esac
    return
  fi

  local options="$common"
  case "$command" in
    create) options+=" --force" ;;
    generate) options+=" --size --seed --resources --symbolic --symbols --blocks --members --generator" ;;
    browse) options+=" --tree" ;;
    "resource add") options+=" --vext-path --dcom-address --instance --connection" ;;
    "resource set") options+=" --vext-path --dcom-address --instance --moniker --version --timestamp --dirty" ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    _filedir
  fi
} && complete -F _tagfile tagfile
