#pragma once
// Registers the program's Qt resources (they live in a static library).
void vaxoInitResources();
