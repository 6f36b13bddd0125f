// The frame hooks the engine calls. They exist before the start scene loads: the engine looks them
// up once, after the component scripts (which import this module) have run.
GameEvents = GameEvents ?? {
    updateStart: EventUpdate.new(),
    update: EventUpdate.new(),
    updateFixed: EventUpdate.new(),
    resolutionResize: {
        invoke(size: any) {
            log.info(`Window size ${size.x}x${size.y}`);
        },
    },
};

export default GameEvents;
