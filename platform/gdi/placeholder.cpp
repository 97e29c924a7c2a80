// Placeholder until this component's code lands; remove it then.
extern "C" int orv_placeholder_platform_gdi() { return 0; }
