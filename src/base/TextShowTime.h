// How long a text stays on screen: the reading time shared by the bubbles,
// phrases and training windows.
#pragma once

class TText;

// The characters of every word of every laid-out line, each word as the
// layout holds it (with the space that follows it; one UTF-8 character
// counts once); 0 for no text.
int CountTextLetters(const TText* text);

// Seconds: the letter count times the player's text-speed setting, divided
// by 5 under 20 letters, by 10 under 50, and times 0.09 from 50 letters on.
float GetTextShowTime(const TText* text);
