// StdClasses: the platform's classes that form files name, known to streaming by one call.
#pragma once

namespace Stdclasses {

// Registers with streaming every class the platform's units register as they are loaded
// (forms, standard and common controls, menus, actions, image lists), with the published
// properties of their units. A program linked with the platform's units one by one, which
// takes only the units it calls, calls this before it reads forms against those classes;
// calling it again, or in a program of the whole platform, changes nothing.
void RegisterStandardClasses();

}  // namespace Stdclasses
