// The environment variables through which the first copy tells GTK and the
// web engine how to start. They are set before the shell module is loaded:
// loading it runs WebKit's library constructors, which start the allocator's
// scavenger thread, and from then on a setenv could race a getenv.
#pragma once

namespace mirvo::gtk {

void prepare_engine_environment();

}  // namespace mirvo::gtk
