#pragma once
// ALSA writes its complaints (a card it cannot find while SDL probes the sound devices) straight
// to standard error. This hands them to the trace instead, when the system has ALSA at all.
namespace eng {

// Call before the sound device is first opened.
void traceAlsaMessages();

}  // namespace eng
