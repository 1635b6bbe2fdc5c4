// Steps of making a text element that more than one creator takes.
#pragma once

class TMyTrans;

// The line spacing of the settings (rule 0, spaceline) and the formatting
// rectangle over the whole editor.
void paragraphsetup(TMyTrans* e, int spaceline);
