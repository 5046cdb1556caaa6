// Every hand-written WebView2 declaration.
#pragma once

#include "accelerator_key.hpp"
#include "attention_handlers.hpp"
#include "base.hpp"
#include "boundary.hpp"
#include "controller.hpp"
#include "environment.hpp"
#include "event_args.hpp"
#include "handlers.hpp"
#include "loader_exports.hpp"
#include "navigation_completed.hpp"
#include "notification.hpp"
#include "permission.hpp"
#include "settings.hpp"
#include "web_view.hpp"
