// The program's input panel reference.
#include "config_app/InputPanel.h"

ChInputPanel* s_pInputPanel = nullptr;
