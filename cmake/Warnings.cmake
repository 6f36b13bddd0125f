# Warnings for the engine's own code; third-party headers are included as system headers.
set(TORVO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
