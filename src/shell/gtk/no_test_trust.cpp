/*
 * Supplies no test certificate: trusted_test_certificate always returns std::nullopt.
 */
#include "shell/gtk/test_trust.hpp"

namespace mirvo::gtk {

std::optional<TrustedCertificate> trusted_test_certificate() { return std::nullopt; }

}  // namespace mirvo::gtk
