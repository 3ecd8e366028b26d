/*
 * Starts the program with NewProjectApplication as its JUCE application object.
 */
#include "app/NewProjectApplication.h"

START_JUCE_APPLICATION(NewProjectApplication)
