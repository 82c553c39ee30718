// Every public declaration of the tag-file server module: status codes,
// enumerations, class identifiers and interfaces, with the host's name-space
// interfaces they build on.
#pragma once

#include "tfplatform/host/ns_browse.h"
#include "tfplatform/host/ns_info.h"
#include "tfplatform/host/ns_status.h"
#include "tfserver/batch.h"
#include "tfserver/block_interface.h"
#include "tfserver/blocks.h"
#include "tfserver/class_ids.h"
#include "tfserver/connections.h"
#include "tfserver/constants.h"
#include "tfserver/engineer.h"
#include "tfserver/failure_text.h"
#include "tfserver/notification.h"
#include "tfserver/resources.h"
#include "tfserver/status_codes.h"
#include "tfserver/symbol_table.h"
#include "tfserver/update.h"
