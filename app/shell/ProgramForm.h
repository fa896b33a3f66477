// A form of the main program: it works for one Program (forms::New makes a form without
// arguments, so the program is given right after, before the first load), and it is designed by
// the size of its inner (client) area, where its controls are placed.
#pragma once

#include "platform/forms/form.h"

namespace vl::app {

class Program;

class ProgramForm : public forms::Form {
public:
    void SetProgram(Program& program) { program_ = &program; }

protected:
    using Form::Form;

    Program& program() const { return *program_; }

    // Sizes the loaded form so that its client area is width × height twips (as near as whole
    // pixels allow); the window around it is larger by the frame and caption bar its border
    // gives. The window's top-left corner stays where it is.
    void SizeClientArea(int width, int height);

private:
    Program* program_ = nullptr;
};

}  // namespace vl::app
