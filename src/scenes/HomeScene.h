#pragma once

// Builds the objects of the home scene.
void BuildHomeScene();
