#pragma once
// Optional speech output of the older component set. There is no speech
// engine on this platform: switching it on fails with a message and speech
// stays off, so the boxes beep as usual.
#include <QString>

namespace prismara {

bool Q60SpeechIsOn();
void EnableTextToSpeech();
void SpeakText(const QString& text);

} // namespace prismara
