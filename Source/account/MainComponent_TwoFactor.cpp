// Two-factor sign-in: the code requests, the verification and the code dialog.
#include "ui/MainComponent.h"
