#pragma once
// The client framework's routines that the screen relies on, in one place:
// reply checking, text tests, error reports, the progress animation, the
// operator's session and the re-authentication of an operation.
#include "Autoriza.h"
#include "CheckResultServ.h"
#include "MensErro.h"
#include "SessionRoutines.h"
#include "ShowAvi.h"
#include "TextRoutines.h"
