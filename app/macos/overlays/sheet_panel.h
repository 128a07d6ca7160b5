#pragma once

class QWidget;

// The background every sheet draws behind its header and form: the surface colour in a
// rectangle with corners of radius 11 and a 0.5-wide divider-coloured hairline.
void paintSheetPanel(QWidget* sheet);
