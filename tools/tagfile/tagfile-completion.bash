# Bash completion for tagfile: its commands (and the commands of the
# resource, connection, symbol, block and member groups), each command's
# options, the values of the options that take a fixed set of words and file
# names where a file is expected.

_tagfile() {
  local cur prev words cword
  _init_completion || return

  local commands="create info generate lookup-table lookup browse attrs props insert get set register resources"
  commands+=" resource connections"
  commands+=" connection symbols symbol blocks block member add-node add-leaf delete copy map export"
  local groups="resource|connection|symbol|block|member"
  local common="--json --module --help"
  # Options that take a value, so that the value is no command.
  local valued="--module|--generator|--size|--seed|--resources|--symbolic|--symbols|--blocks|--members"
  valued+="|--vext-path|--dcom-address|--instance|--connection|--moniker|--version|--timestamp"
  valued+="|--address|--type|--block-type|--access|--visible|--eu-hi|--eu-lo|--source|--time|--tag-name"
  valued+="|--level|--offset|--struct|--block|--dims|--format|--resource|--output|--set"

  # The command is the first word that is no option nor an option's value;
  # a group's word is followed by the command's own.
  local command="" words_after=() i
  for ((i = 1; i < cword; i++)); do
    if [[ "${words[i]}" == -* ]]; then
      # copy's --size is a flag.
      [[ "${words[i]}" =~ ^($valued)$ && ! ("${words[i]}" == --size && "$command" == copy) ]] && ((i++))
      continue
    fi
    if [[ -z "$command" ]]; then
      command="${words[i]}"
    elif [[ "$command" =~ ^($groups)$ ]] && ((${#words_after[@]} == 0)); then
      command+=" ${words[i]}"
      words_after+=("${words[i]}")
    else
      break
    fi
  done

  case "$prev" in
    --module | --generator | --output)
      _filedir
      return
      ;;
    --size)
      [[ "$command" == copy ]] && { _filedir; return; }
      [[ "$command" == generate ]] && COMPREPLY=($(compgen -W "S M L" -- "$cur"))
      return
      ;;
    --format)
      COMPREPLY=($(compgen -W "json csv" -- "$cur"))
      return
      ;;
    --access)
      COMPREPLY=($(compgen -W "r w rw" -- "$cur"))
      return
      ;;
    --set)
      # The attribute words of props and insert, their value to follow.
      COMPREPLY=($(compgen -W "datatype= timestamp= access= euhi= eulo= address= connection= visible= blocktype=
        lowbounds= highbounds= size= offset=" -- "$cur"))
      compopt -o nospace 2>/dev/null
      return
      ;;
    --visible)
      COMPREPLY=($(compgen -W "yes no" -- "$cur"))
      return
      ;;
    --source)
      COMPREPLY=($(compgen -W "mapped edited inserted" -- "$cur"))
      return
      ;;
    --type)
      COMPREPLY=($(compgen -W "BOOL BYTE CHAR WORD INT DWORD DINT REAL DATE TOD TIME K3TIME DT STRING DB COUNTER
        TIMER STRUCT BLOCK SYMBOL" -- "$cur"))
      return
      ;;
    --seed | --resources | --symbolic | --symbols | --blocks | --members | --vext-path | --dcom-address | \
      --instance | --connection | --moniker | --version | --timestamp | --address | --block-type | --eu-hi | \
      --eu-lo | --time | --tag-name | --level | --offset | --struct | --block | --dims | --resource)
      return
      ;;
  esac

  if [[ -z "$command" ]]; then
    if [[ "$cur" == -* ]]; then
      COMPREPLY=($(compgen -W "$common --version" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi
  if [[ "$command" =~ ^($groups)$ && "$cur" != -* ]]; then
    case "$command" in
      resource) COMPREPLY=($(compgen -W "add set delete default" -- "$cur")) ;;
      connection) COMPREPLY=($(compgen -W "add delete default" -- "$cur")) ;;
      symbol | block) COMPREPLY=($(compgen -W "add get set delete" -- "$cur")) ;;
      member) COMPREPLY=($(compgen -W "add" -- "$cur")) ;;
    esac
    return
  fi

  local options="$common"
  local symbol_columns="--address --type --block-type --access --visible --connection --eu-hi --eu-lo --source --time"
  case "$command" in
    create) options+=" --force" ;;
    generate) options+=" --size --seed --resources --symbolic --symbols --blocks --members --generator" ;;
    browse) options+=" --tree" ;;
    props | insert) options+=" --set" ;;
    set) options+=" --visible --access --address --connection" ;;
    "resource add") options+=" --vext-path --dcom-address --instance --connection" ;;
    "resource set") options+=" --vext-path --dcom-address --instance --moniker --version --timestamp --dirty" ;;
    "symbol add" | "symbol set") options+=" $symbol_columns" ;;
    "block add" | "block set") options+=" --tag-name --size --time" ;;
    "member add") options+=" --level --offset --size --type --struct --block --connection --dims" ;;
    add-leaf) options+=" --address --connection --access" ;;
    copy) options+=" --size" ;;
    map) options+=" --format --dry-run --no-batch" ;;
    export) options+=" --format --resource --output" ;;
  esac
  if [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    _filedir
  fi
} && complete -F _tagfile tagfile
