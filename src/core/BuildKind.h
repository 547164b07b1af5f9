#pragma once

namespace ph {

// Whether this executable is a developer build: only then do the developer
// switches act (the recorder's "PH_ORVO_*" switches, "PH_UITEST_STORE_ROOT",
// the crash and harness switches, plain-http model downloads). The answer is
// fixed when the executable is linked: the application links the kind that
// PH_DEVELOPER_BUILD chooses (a user build by default), the tests link the
// developer kind, and one test links the user kind to check that no switch
// acts there. The libraries themselves are the same for both kinds.
bool developerBuild() noexcept;

} // namespace ph
