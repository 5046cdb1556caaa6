// Every hand-written WebView2 declaration.
#pragma once

#include "base.hpp"
#include "controller.hpp"
#include "environment.hpp"
#include "event_args.hpp"
#include "handlers.hpp"
#include "loader_exports.hpp"
#include "navigation_completed.hpp"
#include "settings.hpp"
#include "web_view.hpp"
