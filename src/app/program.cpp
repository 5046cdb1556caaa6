/*
 * Builds the program's grant table once, from the service address.
 */
#include "app/program.hpp"

namespace mirvo {

Program::Program(std::string_view service_address) : grants(make_grant_table(ServiceOrigin::of(service_address))) {}

}  // namespace mirvo
